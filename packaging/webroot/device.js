// What the page asks of the phone, one function per question. The paths are
// the module's and the daemon's fixed ones.
import { run, script, sh } from './shell.js';

export const MODDIR = '/data/adb/modules/quillon';
export const CHECK = `${MODDIR}/quillon-check`;
export const TEMPLATE = `${MODDIR}/config.toml`;
export const ACTION = `${MODDIR}/action.sh`;
export const CONFIG_DIR = '/data/media/0/Android/quillon';
export const CONFIG = `${CONFIG_DIR}/config.toml`;
export const DRAFT = `${CONFIG}.draft`;
export const BACKUP = `${CONFIG}.bak`;
export const LOG = `${CONFIG_DIR}/quillon.log`;
export const STATUS = '/dev/quillon/status';
// A byte-exact copy of the configuration as the page last read it, so that a
// save can tell whether the file changed on disk in the meantime.
export const SEEN = '/data/local/tmp/quillon-page/seen.toml';

// The bridge hands stdout over as text, possibly line by line; file
// contents travel as base64 both ways so that every byte survives.
const CHUNK = 12288; // bytes per write: 16 KiB of base64 per command

function toBase64(bytes) {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function fromBase64(text) {
  const binary = atob(text.replace(/\s+/g, ''));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

function decode(bytes) {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes), utf8: true };
  } catch {
    return { text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes), utf8: false };
  }
}

function failure(what, result) {
  const detail = (result.stderr || result.stdout || '').trim();
  return new Error(`${what} failed (exit status ${result.code})${detail ? `: ${detail}` : ''}`);
}

// quillon-check answers with one JSON object on stdout, also when a check
// fails (status 1).
function checkAnswer(result) {
  try {
    return JSON.parse(result.stdout);
  } catch {
    throw failure('quillon-check', result);
  }
}

export async function readStatus() {
  const result = await run(sh`cat ${STATUS} 2>/dev/null || exit 44`);
  if (result.code === 44) return null;
  if (result.code !== 0) throw failure('reading the status', result);
  return result.stdout;
}

export async function explainLive() {
  return checkAnswer(await run(sh`${CHECK} --explain --live --json`));
}

export async function readLog(lines) {
  const result = await run(sh`[ -f ${LOG} ] || exit 44; tail -n ${lines} ${LOG}`);
  if (result.code === 44) return null;
  if (result.code !== 0) throw failure('reading the log', result);
  return result.stdout;
}

export async function startAgain() {
  return run(sh`sh ${ACTION}`);
}

// `pm list packages` prints "package:NAME" per app; a line without the
// prefix can only be the rest of the name before it.
export function parsePackages(output) {
  const names = [];
  for (const line of output.split('\n')) {
    if (line.startsWith('package:')) names.push(line.slice('package:'.length));
    else if (names.length && line !== '') names[names.length - 1] += `\n${line}`;
  }
  return names;
}

export async function listPackages(system) {
  const result = await run(system ? sh`pm list packages -s` : sh`pm list packages -3`);
  if (result.code !== 0) throw failure('pm list packages', result);
  return parsePackages(result.stdout);
}

// Labels (and icons) only where the manager offers them.
export function packageInfo(names) {
  const info = new Map();
  const bridge = globalThis.ksu;
  if (!names.length || typeof bridge?.getPackagesInfo !== 'function') return info;
  try {
    for (const entry of JSON.parse(bridge.getPackagesInfo(JSON.stringify(names)))) {
      if (entry && typeof entry.packageName === 'string') {
        info.set(entry.packageName, { label: typeof entry.appLabel === 'string' ? entry.appLabel : '', icon: true });
      }
    }
  } catch {
    // Names alone are still a usable list.
  }
  return info;
}

async function readFile(path, what) {
  const result = await run(sh`[ -e ${path} ] || exit 44; base64 ${path}`);
  if (result.code === 44) return null;
  if (result.code !== 0) throw failure(what, result);
  return decode(fromBase64(result.stdout));
}

// The configuration as it is now, with the copy that a later save compares
// against. null: there is no configuration file.
export async function readConfig() {
  const dir = SEEN.slice(0, SEEN.lastIndexOf('/'));
  const result = await run(
    script(
      sh`mkdir -p ${dir} && chmod 0700 ${dir} || exit 1`,
      sh`if [ -e ${CONFIG} ]; then cp ${CONFIG} ${SEEN} && base64 ${SEEN}; else rm -f ${SEEN}; exit 44; fi`,
    ),
  );
  if (result.code === 44) return null;
  if (result.code !== 0) throw failure('reading the configuration', result);
  return decode(fromBase64(result.stdout));
}

export async function readFileText(path) {
  return (await readFile(path, `reading ${path}`))?.text ?? null;
}

export async function readTemplate() {
  const file = await readFile(TEMPLATE, 'reading the default configuration');
  if (!file) throw new Error(`the module's default configuration ${TEMPLATE} is missing`);
  return file.text;
}

export async function checkFile(path) {
  return checkAnswer(await run(sh`${CHECK} --config ${path} --json`));
}

async function writeFile(path, text) {
  const bytes = new TextEncoder().encode(text);
  let result = await run(sh`umask 077; : > ${path}`);
  for (let at = 0; result.code === 0 && at < bytes.length; at += CHUNK) {
    const piece = toBase64(bytes.subarray(at, at + CHUNK));
    result = await run(sh`printf '%s' ${piece} | base64 -d >> ${path}`);
  }
  if (result.code !== 0) throw failure(`writing ${path}`, result);
}

// Writes the draft beside the configuration and checks it there: the file
// that passes is the very file that a save renames over config.toml.
export async function writeDraft(text) {
  await run(sh`mkdir -p ${CONFIG_DIR}`);
  await writeFile(DRAFT, text);
  const answer = await checkFile(DRAFT);
  if (!answer.ok) await run(sh`rm -f ${DRAFT}`);
  return answer;
}

export async function dropDraft() {
  await run(sh`rm -f ${DRAFT}`);
}

export const SAVED = 0;
export const CHANGED_ON_DISK = 3;

// Renames the checked draft over config.toml, unless config.toml is no
// longer what the page read. With keepBackup the old file stays as
// config.toml.bak. Owner, group and label as the installer gives them, so
// that the file stays editable through the shared storage.
export async function commitDraft(keepBackup) {
  const result = await run(
    script(
      sh`cfg=${CONFIG} draft=${DRAFT} seen=${SEEN} bak=${BACKUP} keep=${keepBackup ? 'yes' : 'no'}`,
      sh`[ -f "$draft" ] || { echo 'the checked draft is gone' >&2; exit 1; }`,
      sh`if [ -e "$seen" ]; then cmp -s "$seen" "$cfg" || exit 3; elif [ -e "$cfg" ]; then exit 3; fi`,
      sh`media() { chown 1023:1023 "$@" 2>/dev/null; chcon u:object_r:media_rw_data_file:s0 "$@" 2>/dev/null; return 0; }`,
      sh`if [ "$keep" = yes ] && [ -e "$cfg" ]; then cp "$cfg" "$bak.new" && chmod 0664 "$bak.new" && media "$bak.new" && mv -f "$bak.new" "$bak" || exit 1; fi`,
      sh`chmod 0664 "$draft" && media "$draft" && mv -f "$draft" "$cfg" || exit 1`,
      sh`cp "$cfg" "$seen"`,
    ),
  );
  if (result.code === CHANGED_ON_DISK) return CHANGED_ON_DISK;
  if (result.code !== 0) throw failure('saving the configuration', result);
  return SAVED;
}

// The configuration as the Apps and Modes screens see it, and the file they
// write: the module's default config.toml with its values filled in.

export const MODES = ['init', 'standby', 'powersave', 'balance', 'performance', 'fast', 'pedestal'];
export const LIST_MODES = ['powersave', 'balance', 'performance', 'fast'];

// {onscreen, offscreen, apps: Map package -> mode} from quillon-check's
// answer for a valid configuration.
export function modelFromCheck(answer) {
  return {
    onscreen: answer.onscreen_mode,
    offscreen: answer.offscreen_mode,
    apps: new Map(Object.entries(answer.apps ?? {})),
  };
}

export function sameModel(a, b) {
  if (a.onscreen !== b.onscreen || a.offscreen !== b.offscreen || a.apps.size !== b.apps.size) return false;
  for (const [name, mode] of a.apps) if (b.apps.get(name) !== mode) return false;
  return true;
}

export function cloneModel(model) {
  return { onscreen: model.onscreen, offscreen: model.offscreen, apps: new Map(model.apps) };
}

// A TOML string for any text: a literal string where one can hold it, else a
// basic string with escapes.
export function tomlString(text) {
  if (!/['\u0000-\u001f\u007f]/.test(text)) return `'${text}'`;
  const short = { '"': '\\"', '\\': '\\\\', '\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r' };
  const body = text.replace(/["\\\u0000-\u001f\u007f]/g, (c) => short[c] ?? `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  return `"${body}"`;
}

function listValue(names) {
  if (!names.length) return '[]';
  return `[\n${names.map((name) => `  ${tomlString(name)},\n`).join('')}]`;
}

// Fills the template's value lines: the two modes of [global] and the list
// of each mode's table, each list sorted so that the same configuration
// always gives the same text.
export function renderLayout(template, model) {
  const lists = new Map(LIST_MODES.map((mode) => [mode, []]));
  for (const [name, mode] of model.apps) lists.get(mode)?.push(name);
  for (const names of lists.values()) names.sort();
  const values = new Map([
    ['global.offscreen_mode', `"${model.offscreen}"`],
    ['global.onscreen_mode', `"${model.onscreen}"`],
    ...LIST_MODES.map((mode) => [`${mode}.list`, listValue(lists.get(mode))]),
  ]);
  let table = '';
  const filled = new Set();
  const lines = template.split('\n').map((line) => {
    const header = /^\[([a-z_]+)\]\s*$/.exec(line);
    if (header) table = header[1];
    const assignment = /^([a-z_]+) = /.exec(line);
    const key = assignment && `${table}.${assignment[1]}`;
    if (!key || !values.has(key)) return line;
    filled.add(key);
    return `${assignment[1]} = ${values.get(key)}`;
  });
  for (const key of values.keys()) {
    if (!filled.has(key)) throw new Error(`the default configuration has no line for ${key}`);
  }
  return lines.join('\n');
}

// The lines of `before` that `after` no longer holds, for telling the user
// what a rewrite drops. Lines that only give the modes and the lists are left
// out: their values are carried over, whatever their form.
const VALUE_LINE = /^\s*(?:(?:list|onscreen_mode|offscreen_mode)\s*=.*|(?:(?:'[^']*'|"(?:[^"\\]|\\.)*")\s*,?\s*)*\]?)$/;

export function droppedLines(before, after) {
  const kept = new Set(after.split('\n').map((line) => line.trim()));
  return before.split('\n').filter((line) => !kept.has(line.trim()) && !VALUE_LINE.test(line));
}

function utf8Length(codePoint) {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  return codePoint < 0x10000 ? 3 : 4;
}

// quillon-check places an error by line and column, the column counted in
// Unicode characters, and marks `length` bytes of that line. Returns the
// place in the text's UTF-16 offsets: {lineStart, lineEnd, start, end}.
export function errorRange(text, line, column, length) {
  let lineStart = 0;
  for (let n = 1; n < line; n++) {
    const next = text.indexOf('\n', lineStart);
    if (next < 0) break;
    lineStart = next + 1;
  }
  let lineEnd = text.indexOf('\n', lineStart);
  if (lineEnd < 0) lineEnd = text.length;
  let start = lineStart;
  for (let n = 1; n < column && start < lineEnd; n++) start += text.codePointAt(start) > 0xffff ? 2 : 1;
  let end = start;
  for (let bytes = 0; end < lineEnd && bytes < Math.max(length ?? 1, 1); ) {
    const codePoint = text.codePointAt(end);
    bytes += utf8Length(codePoint);
    end += codePoint > 0xffff ? 2 : 1;
  }
  return { lineStart, lineEnd, start, end };
}

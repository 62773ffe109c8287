// Wires the screens together and owns the one way a configuration is
// saved, from whichever screen.
import { CHANGED_ON_DISK, commitDraft, CONFIG, dropDraft, readFileText, writeDraft } from './device.js';
import { initApps, renderApps } from './apps.js';
import { initFile, renderFile, showAnswer } from './file.js';
import { initModes, renderModes } from './modes.js';
import { initStatus, setStatusActive } from './status.js';
import { changed, dirty, discard, draftText, loadConfig, onChange, state, structuredDirty } from './state.js';
import { droppedLines, renderLayout } from './toml.js';
import { $, ask, toast } from './ui.js';

const renderers = { apps: renderApps, modes: renderModes, file: renderFile };
let screen = 'status';

function show(name) {
  screen = name;
  for (const tab of document.querySelectorAll('[role=tab]')) tab.setAttribute('aria-selected', String(tab.dataset.screen === name));
  for (const panel of document.querySelectorAll('[role=tabpanel]')) panel.hidden = panel.id !== name;
  setStatusActive(name === 'status');
  renderers[name]?.();
}

function renderSaveBar() {
  const bar = $('save-bar');
  bar.hidden = !state.disk || !dirty();
  if (bar.hidden) return;
  $('save-summary').textContent = structuredDirty() ? 'Unsaved changes to apps or modes' : 'Unsaved edits to config.toml';
}

// The layout that the Apps and Modes screens write holds the modes and the
// lists and nothing else. It would drop something exactly when the file on
// disk is not the layout of its own resolved configuration.
async function confirmLayout(text) {
  const disk = state.disk;
  if (disk.text === null || renderLayout(state.template, disk.model) === disk.text) return { keepBackup: false };
  const dropped = droppedLines(disk.text, text);
  const answer = await ask({
    title: 'config.toml holds more than this screen writes',
    text: 'Saving rewrites config.toml in the default layout with your modes and apps. What the file holds besides them — comments it did not write, keys quillon does not know, its own formatting — is not carried over. The current file is kept as config.toml.bak.',
    detail: dropped.length ? `Not in the new file:\n${dropped.join('\n')}` : '',
    buttons: [
      { label: 'Cancel', value: 'cancel' },
      { label: 'Save, keep config.toml.bak', value: 'save', primary: true },
    ],
  });
  return answer === 'save' ? { keepBackup: true } : null;
}

// config.toml changed since the page read it: show it and ask.
async function resolveConflict() {
  const now = await readFileText(CONFIG);
  const answer = await ask({
    title: 'config.toml changed on disk',
    text: now === null
      ? 'config.toml was deleted after the page read it.'
      : 'Someone else saved config.toml after the page read it. It now reads:',
    detail: now ?? '',
    buttons: [
      { label: 'Cancel', value: 'cancel' },
      { label: 'Load it, drop my changes', value: 'load' },
      { label: 'Overwrite it', value: 'overwrite', primary: true },
    ],
  });
  if (answer === 'load') {
    await loadConfig();
    toast('Loaded config.toml from disk');
  } else if (answer === 'overwrite') {
    // Read again as the new base, keeping the draft; the save then asks
    // again if the file changes once more.
    const { draftModel, draftText: text } = state;
    await loadConfig();
    state.draftModel = draftModel;
    state.draftText = text;
    changed();
    await save();
  }
}

let saving = false;

async function save() {
  if (saving || !dirty()) return;
  saving = true;
  $('save').disabled = true;
  try {
    const text = draftText();
    const structured = structuredDirty();
    const layout = structured ? await confirmLayout(text) : { keepBackup: false };
    if (!layout) return;
    const answer = await writeDraft(text);
    if (!answer.ok) {
      show('file');
      showAnswer(answer, true);
      toast('Not saved: the draft has an error');
      return;
    }
    if ((await commitDraft(layout.keepBackup)) === CHANGED_ON_DISK) {
      await dropDraft();
      saving = false;
      await resolveConflict();
      return;
    }
    await loadConfig();
    toast(layout.keepBackup ? 'Saved; the old file is config.toml.bak' : 'Saved');
  } catch (error) {
    toast(error.message);
  } finally {
    saving = false;
    $('save').disabled = false;
  }
}

async function start() {
  for (const tab of document.querySelectorAll('[role=tab]')) tab.addEventListener('click', () => show(tab.dataset.screen));
  document.addEventListener('visibilitychange', () => setStatusActive(screen === 'status'));
  initStatus();
  initApps();
  initModes();
  initFile();
  onChange(renderSaveBar);
  $('save').addEventListener('click', save);
  $('discard').addEventListener('click', discard);
  show('status');
  try {
    await loadConfig();
  } catch (error) {
    toast(error.message);
  }
  document.body.dataset.ready = 'true';
}

start();

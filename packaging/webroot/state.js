// What the page holds: the configuration as read from disk, and the one
// pending change, either structured (Apps, Modes) or the File screen's text.
import { checkFile, readConfig, readTemplate, SEEN, TEMPLATE } from './device.js';
import { cloneModel, modelFromCheck, renderLayout, sameModel } from './toml.js';

export const state = {
  template: null,
  // {text (null: no file), utf8, answer (quillon-check's), model (null: invalid)}
  disk: null,
  draftModel: null,
  draftText: null,
};

const listeners = new Set();
export const onChange = (listener) => listeners.add(listener);
export const changed = (source) => listeners.forEach((listener) => listener(source));

export async function loadConfig() {
  state.template ??= await readTemplate();
  const file = await readConfig();
  // The check reads the byte-exact copy that was just shown, not the file,
  // which may have changed again.
  const answer = await checkFile(file ? SEEN : TEMPLATE);
  state.disk = {
    text: file ? file.text : null,
    utf8: file ? file.utf8 : true,
    answer,
    model: answer.ok ? modelFromCheck(answer) : null,
  };
  state.draftModel = null;
  state.draftText = null;
  changed();
}

export const structuredDirty = () =>
  state.draftModel !== null && state.disk.model !== null && !sameModel(state.draftModel, state.disk.model);

export const textDirty = () => state.draftText !== null && state.draftText !== (state.disk.text ?? '');

export const dirty = () => structuredDirty() || textDirty();

// The model that the Apps and Modes screens edit, made on the first edit.
export function editableModel() {
  state.draftModel ??= cloneModel(state.disk.model);
  return state.draftModel;
}

export const currentModel = () => state.draftModel ?? state.disk.model;

// The text a save writes.
export function draftText() {
  if (structuredDirty()) return renderLayout(state.template, state.draftModel);
  return state.draftText ?? state.disk.text ?? '';
}

export function discard() {
  state.draftModel = null;
  state.draftText = null;
  changed();
}

// The two default modes: with the screen on (for apps in no list) and with
// the screen off.
import { MODES } from './toml.js';
import { changed, currentModel, editableModel, onChange, state, textDirty } from './state.js';
import { $, element } from './ui.js';

export const MEANINGS = {
  init: 'the mode quillon sends once when it starts; profiles use it to set themselves up',
  standby: 'the least power, for a phone that is idle',
  powersave: 'saves battery; fine for reading and messaging',
  balance: 'the everyday mode',
  performance: 'faster, for demanding apps such as maps or video',
  fast: 'the fastest the profile offers, for games',
  pedestal: 'the mode for charging; quillon picks it by itself while charging when the profile asks for it',
};

const selects = () => [
  [$('onscreen-mode'), 'onscreen'],
  [$('offscreen-mode'), 'offscreen'],
];

export function renderModes() {
  if (!state.disk) return;
  const model = currentModel();
  const locked = !model || textDirty();
  const notice = $('modes-notice');
  notice.hidden = !locked;
  notice.textContent = !model
    ? 'config.toml has an error, so its modes cannot be shown. Fix it on the File screen.'
    : locked ? 'The File screen has unsaved edits. Save or discard them to change modes here.' : '';
  for (const [select, key] of selects()) {
    select.disabled = locked;
    if (model) select.value = model[key];
    select.closest('label').classList.toggle('changed', Boolean(model && state.disk.model && model[key] !== state.disk.model[key]));
  }
}

export function initModes() {
  for (const [select, key] of selects()) {
    select.replaceChildren(...MODES.map((mode) => element('option', { value: mode, text: mode })));
    select.addEventListener('change', () => {
      editableModel()[key] = select.value;
      changed();
    });
  }
  $('mode-meanings').replaceChildren(
    ...MODES.flatMap((mode) => [element('dt', { text: mode }), element('dd', { text: MEANINGS[mode] })]),
  );
  onChange(renderModes);
}

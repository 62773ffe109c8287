// The configuration as text. A check shows quillon-check's message with the
// place marked in the text; nothing is saved that does not pass.
import { DRAFT, dropDraft, SEEN, writeDraft } from './device.js';
import { errorRange } from './toml.js';
import { changed, draftText, onChange, state, structuredDirty } from './state.js';
import { $, element } from './ui.js';

const editor = () => $('editor');

export function renderFile(source) {
  if (!state.disk || source === 'file') return;
  const preview = structuredDirty();
  editor().readOnly = preview;
  editor().value = draftText();
  const notice = $('file-notice');
  notice.hidden = !preview && state.disk.utf8;
  notice.textContent = preview
    ? 'This is what Save writes: the changes made on the Apps and Modes screens, in the default layout. Save or discard them to edit the text.'
    : state.disk.utf8 ? '' : 'config.toml is not valid UTF-8; the text shows its bad bytes replaced by “�”.';
  if (state.draftText === null) showAnswer(state.disk.answer, false);
}

// Shows a failed check beside the text and puts the caret at its place; a
// passed check clears it.
export function showAnswer(answer, focus) {
  const box = $('file-error');
  box.hidden = answer.ok;
  if (answer.ok) return;
  // The check ran on the draft or on the copy of what was read; to the user
  // both are config.toml.
  const named = (words) => (words ?? '').replaceAll(DRAFT, 'config.toml (draft)').replaceAll(SEEN, 'config.toml');
  const problem = named(answer.problem) || 'the configuration has an error';
  $('error-problem').textContent = problem[0].toUpperCase() + problem.slice(1);
  $('error-message').textContent = answer.message || answer.error || '';
  $('error-full').textContent = named(answer.error);
  const text = editor().value;
  if (answer.line == null || answer.column == null) {
    $('error-place').textContent = '';
    $('error-line').replaceChildren();
    return;
  }
  const place = errorRange(text, answer.line, answer.column, answer.length);
  $('error-place').textContent = `Line ${answer.line}, column ${answer.column}`;
  $('error-line').replaceChildren(
    element('span', { class: 'gutter', text: `${answer.line} | ` }),
    text.slice(place.lineStart, place.start),
    element('mark', { text: text.slice(place.start, place.end) || ' ' }),
    text.slice(place.end, place.lineEnd),
  );
  if (focus) {
    const area = editor();
    area.focus();
    area.setSelectionRange(place.start, place.end);
    const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 18;
    area.scrollTop = Math.max(0, (answer.line - 3) * lineHeight);
  }
}

export async function checkText() {
  const result = $('check-result');
  result.textContent = 'Checking…';
  const answer = await writeDraft(draftText());
  if (answer.ok) await dropDraft();
  result.textContent = answer.ok ? `No problems: ${Object.keys(answer.apps ?? {}).length} apps in the lists.` : '';
  showAnswer(answer, true);
  return answer;
}

export function initFile() {
  editor().addEventListener('input', () => {
    state.draftText = editor().value;
    $('check-result').textContent = '';
    changed('file');
  });
  $('check').addEventListener('click', () => checkText().catch((error) => ($('check-result').textContent = error.message)));
  onChange(renderFile);
}

// Small DOM helpers. Text from outside only ever goes in through
// textContent, never as markup.

export const $ = (id) => document.getElementById(id);

export function element(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key in node) node[key] = value;
    else node.setAttribute(key, value);
  }
  node.append(...children);
  return node;
}

let toastTimer;
export function toast(message) {
  const box = $('toast');
  box.textContent = message;
  box.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => (box.hidden = true), 3000);
}

// Shows a modal question; resolves to the value of the button pressed, or
// null when the dialog is dismissed.
export function ask({ title, text, detail, buttons }) {
  const dialog = $('dialog');
  $('dialog-title').textContent = title;
  $('dialog-text').textContent = text;
  $('dialog-detail').hidden = !detail;
  $('dialog-detail').textContent = detail ?? '';
  const row = $('dialog-buttons');
  row.replaceChildren(
    ...buttons.map(({ label, value, primary }) =>
      element('button', { value, text: label, class: primary ? 'primary' : '', 'data-answer': value }),
    ),
  );
  return new Promise((resolve) => {
    dialog.addEventListener(
      'close',
      () => resolve(dialog.returnValue && dialog.returnValue !== 'cancel' ? dialog.returnValue : null),
      { once: true },
    );
    dialog.returnValue = '';
    dialog.showModal();
  });
}

export function formatSince(seconds, nowMs = Date.now()) {
  if (!Number.isFinite(seconds) || seconds <= 0) return '–';
  const at = new Date(seconds * 1000);
  const elapsed = Math.max(0, Math.round(nowMs / 1000 - seconds));
  let span;
  if (elapsed < 60) span = `${elapsed} s`;
  else if (elapsed < 3600) span = `${Math.floor(elapsed / 60)} min`;
  else if (elapsed < 86400) span = `${Math.floor(elapsed / 3600)} h ${Math.floor((elapsed % 3600) / 60)} min`;
  else span = `${Math.floor(elapsed / 86400)} d ${Math.floor((elapsed % 86400) / 3600)} h`;
  const clock = at.toLocaleString([], { dateStyle: 'medium', timeStyle: 'short' });
  return `${span} (since ${clock})`;
}

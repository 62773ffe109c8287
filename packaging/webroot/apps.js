// One row per app, with the mode it gets while in the foreground: the
// default (in no list) or one of the four list modes.
import { listPackages, packageInfo } from './device.js';
import { LIST_MODES } from './toml.js';
import { changed, currentModel, editableModel, onChange, state, textDirty } from './state.js';
import { $, element } from './ui.js';

let installed = null; // {user: Set, system: Set, info: Map}
let loading = null;

async function loadInstalled() {
  const [user, all] = await Promise.all([listPackages(false), listPackages(true)]);
  const system = new Set(all);
  user.forEach((name) => system.delete(name));
  installed = { user: new Set(user), system, info: packageInfo([...user, ...system]) };
}

function rowsToShow() {
  const model = currentModel();
  const names = new Set(installed.user);
  if ($('system-apps').checked) installed.system.forEach((name) => names.add(name));
  // A listed app stays visible, installed or not, so that it can be moved.
  model.apps.forEach((_, name) => names.add(name));
  state.disk.model.apps.forEach((_, name) => names.add(name));
  const query = $('search').value.trim().toLowerCase();
  const label = (name) => installed.info.get(name)?.label || '';
  return [...names]
    .filter((name) => !query || name.toLowerCase().includes(query) || label(name).toLowerCase().includes(query))
    .sort((a, b) => (label(a) || a).localeCompare(label(b) || b));
}

function row(name, disabled) {
  const model = currentModel();
  const mode = model.apps.get(name) ?? '';
  const before = state.disk.model.apps.get(name) ?? '';
  const info = installed.info.get(name);
  const select = element('select', { disabled, 'aria-label': `Mode for ${name}` },
    element('option', { value: '', text: 'default' }),
    ...LIST_MODES.map((m) => element('option', { value: m, text: m })),
  );
  select.value = mode;
  select.addEventListener('change', () => {
    const draft = editableModel();
    if (select.value) draft.apps.set(name, select.value);
    else draft.apps.delete(name);
    item.replaceWith(row(name, disabled));
    changed('apps');
  });
  const where = installed.user.has(name) ? '' : installed.system.has(name) ? 'system app' : 'not installed';
  const icon = info?.icon
    ? element('img', { class: 'icon', alt: '', loading: 'lazy', src: `ksu://icon/${encodeURIComponent(name)}`, onerror: (e) => e.target.remove() })
    : element('span', { class: 'icon placeholder', 'aria-hidden': 'true', text: [...(info?.label || name.split('.').pop() || '?')][0] });
  const item = element('li', { class: mode !== before ? 'app changed' : 'app', 'data-package': name },
    icon,
    element('div', { class: 'names' },
      element('span', { class: 'label', text: info?.label || name }),
      element('span', { class: 'package', text: info?.label ? name : '' }),
      element('span', { class: 'where', text: [where, mode !== before ? 'changed' : ''].filter(Boolean).join(' · ') }),
    ),
    select,
  );
  return item;
}

export function renderApps() {
  const notice = $('apps-notice');
  const list = $('app-list');
  if (!state.disk) return;
  if (!state.disk.model) {
    notice.hidden = false;
    notice.textContent = 'config.toml has an error, so its apps cannot be shown. Fix it on the File screen.';
    list.replaceChildren();
    return;
  }
  const locked = textDirty();
  notice.hidden = !locked;
  notice.textContent = locked ? 'The File screen has unsaved edits. Save or discard them to change apps here.' : '';
  if (!installed) {
    $('apps-count').textContent = 'Loading the installed apps…';
    loading ??= loadInstalled().then(renderApps, (error) => {
      loading = null;
      $('apps-count').textContent = `Cannot list the apps: ${error.message}`;
    });
    return;
  }
  const names = rowsToShow();
  $('apps-count').textContent = `${names.length} apps · default: ${currentModel().onscreen} (see Modes)`;
  list.replaceChildren(...names.map((name) => row(name, locked)));
}

export function initApps() {
  $('search').addEventListener('input', renderApps);
  $('system-apps').addEventListener('change', renderApps);
  onChange((source) => {
    if (source !== 'apps' && !$('apps').hidden) renderApps();
  });
}

// Browser side of the dialogs: corner notices through humane.js and self-closing alerts. Message boxes,
// confirmations and the run-time dialog are ordinary server forms.

const ext = window.orvExt || (window.orvExt = { kinds: {}, ops: {} });

const style = document.createElement('style');
style.textContent = `
.orv-msgbox .orv-form-body { min-width: 280px; max-width: 520px; }
.orv-msgbox .orv-label img { margin-right: 6px; }
.panel-top { background: #e6eaea; padding: 4px; justify-content: flex-end; }
.orv-alert-overlay { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center; background: rgba(0,0,0,.3); }
.orv-alert { background: #fff; border-radius: 6px; padding: 18px 22px; box-shadow: 0 4px 18px rgba(0,0,0,.35); text-align: center; position: relative; width: 420px; max-width: 95vw; box-sizing: border-box; }
.orv-alert-icon { font-size: 34px; line-height: 1; margin-bottom: 6px; }
.orv-alert-warning .orv-alert-icon { color: #e8a33d; } .orv-alert-error .orv-alert-icon { color: #c0392b; }
.orv-alert-info .orv-alert-icon { color: #2f80c0; } .orv-alert-question .orv-alert-icon { color: #7b8a8b; }
.orv-alert-success .orv-alert-icon { color: #2e9e5b; }
.orv-alert-title { font-size: 18px; font-weight: 600; margin-bottom: 8px; }
.orv-alert-text { white-space: pre-wrap; margin-bottom: 12px; }
.tooltip-red { border-color: #d33 !important; box-shadow: 0 0 0 1px #d33; }
.tooltip-icon, .tooltip-icon-combo, .tooltip-icon-date { color: #d33; cursor: help; margin-left: 3px; }
.orv-alert-close { position: absolute; right: 8px; top: 4px; border: 0; background: none; font-size: 18px; cursor: pointer; }
`;
document.head.appendChild(style);

const ICONS = { warning: '!', error: '\u2716', info: 'i', question: '?', success: '\u2714' };

// humane.js offers log alone; the info, error and success styles are spawned from it with the theme's classes.
if (window.humane && !window.humane.info) {
  const h = window.humane;
  h.baseCls = 'humane-libnotify';
  for (const kind of ['info', 'error', 'success']) h[kind] = h.spawn({ addnCls: `humane-libnotify-${kind}` });
}

// The text arrives with the markup characters as entities, as humane.js shows it as HTML.
ext.ops.humane = (op) => {
  const h = window.humane;
  if (!h) return;
  if (op.fn === 'set') { h[op.key] = op.value; return; }
  if (typeof h[op.fn] === 'function') h[op.fn](op.text);
};

ext.ops.alert = (op) => {
  const { el } = window.orv;
  const overlay = el('div', 'orv-alert-overlay', document.body);
  overlay.style.zIndex = String(window.orv.zIndex() + 2000);
  const box = el('div', `orv-alert orv-alert-${op.type || 'info'}`, overlay);
  if (op.width) box.style.width = `${op.width}px`;
  const close = () => overlay.remove();
  if (op.buttons) {
    const x = el('button', 'orv-alert-close', box);
    x.type = 'button';
    x.textContent = '×';
    x.addEventListener('click', close);
  }
  el('div', 'orv-alert-icon', box).textContent = ICONS[op.type] || '';
  el('div', 'orv-alert-title', box).textContent = op.title || '';
  el('div', 'orv-alert-text', box).textContent = op.text || '';
  if (op.buttons) {
    const ok = el('button', 'orv-button orv-alert-confirm', box);
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.addEventListener('click', close);
    ok.focus();
  }
  if (op.timer > 0) setTimeout(close, op.timer);
};

// The red mark of an invalid field with a warning icon whose tooltip is the message.
ext.ops.invalid = (op) => {
  const input = document.getElementById(`${op.id}-inputEl`);
  const iconId = `${op.id}-icoField`;
  let icon = document.getElementById(iconId);
  if (!op.msg) {
    if (icon && input) { input.classList.remove('tooltip-red'); icon.style.display = 'none'; }
    return;
  }
  if (!input) return;
  input.classList.add('tooltip-red');
  if (!icon) {
    icon = window.orv.el('span', op.icon || 'tooltip-icon');
    icon.id = iconId;
    const msg = window.orv.el('span', 'tooltip-msg tooltip-error', icon);
    msg.id = `${op.id}-ImgField`;
    msg.textContent = '\u26a0';
    input.insertAdjacentElement('afterend', icon);
  }
  icon.style.display = '';
  document.getElementById(`${op.id}-ImgField`).title = op.msg;
};

// A progress bar's colouring: its theme classes go, the width starts at 0 %, then the class or the
// backgrounds in order (each browser keeps the last it understands).
ext.ops.progressbar = (op) => {
  const bar = document.getElementById(`${op.id}-bar`) || document.querySelector(`[data-orv-id="${op.id}"]`);
  if (!bar) return;
  bar.classList.remove('background-theme', 'gradient-theme', 'x-progress-bar-default');
  bar.style.width = '0%';
  if (op.cls) bar.classList.add(op.cls);
  for (const bg of op.bg || []) bar.style.background = bg;
};

// A text shown in the browser only (the server's value stays).
ext.ops.clienttext = (op) => {
  const node = window.orv.node(op.id);
  if (!node) return;
  if (op.target === 'label') node.el.textContent = op.text;
  else if (node.input) node.input.value = op.text;
};

// Controls marked on the server select their whole text when entered.
document.addEventListener('focusin', (e) => {
  const t = e.target;
  if (t.select && t.closest && t.closest('.orv-select-focus') && !(t.dataset && t.dataset.typed)) t.select();
});

// Esc presses the Cancel button of the dialog in front.
document.addEventListener('keydown', (e) => {
  if (e.key !== 'Escape') return;
  const overlays = [...document.querySelectorAll('.orv-overlay.orv-modal')];
  const top = overlays[overlays.length - 1];
  const cancel = top && top.querySelector('button.orv-cancel:not([disabled])');
  if (cancel) { e.preventDefault(); cancel.click(); }
});

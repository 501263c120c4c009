// The browser side of the server-side forms: renders the widget tree the server sends, mirrors its changes,
// and sends the user's events back over the tab's one WebSocket. All behaviour lives on the server.

const cfg = window.ORV_CONFIG || {};
const nodes = new Map();          // control id -> node
const dirty = new Map();          // control id -> value typed since the last event
const heldKeys = [];      // characters typed outside any box while the page waited for the server
let socket = null;
let sid = cfg.sid;        // the session this page serves
let whole = false;        // the socket asks for the session's forms whole (a reloaded page)
let firstFrame = null;    // decides on the first frame of a session the page returns to
let seq = 0;
let acked = 0;
let ended = false;
let everOpen = false;
let failures = 0;
let waitTimer = null;
let probing = false;      // the wait ran out once and the server was asked whether it still hears the tab
const PROBE = '{"probe":1}';  // the server's I/O answers it with {"t":"busy"}
let waitMaskNode = null;
let zIndex = 100;
// Widget kinds and operations of the other browser modules (grid.js, dialogs.js, menus.js, webcam.js).
const ext = window.orvExt || (window.orvExt = { kinds: {}, ops: {} });

const root = document.createElement('div');
root.id = 'orv-root';
document.body.appendChild(root);

// --- connection ------------------------------------------------------------------------------------

function socketTo(id, query) {
  const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
  return new WebSocket(`${scheme}://${location.host}/s/${id}/ws${query || ''}`);
}

function connect() {
  const s = socketTo(sid, whole ? '?inteira=1' : '');
  socket = s;
  s.onopen = () => {
    everOpen = true;
    failures = 0;
    banner(null);
  };
  s.onmessage = (e) => {
    restartWaitTimer();
    let frame;
    try { frame = JSON.parse(e.data); } catch { return; }
    if (firstFrame) {
      const decide = firstFrame;
      firstFrame = null;
      if (!decide(frame)) return;
    }
    onFrame(frame);
  };
  s.onclose = () => {
    if (ended || s !== socket) return;
    failures += 1;
    if (!everOpen && failures >= 3) {
      endPage('', cfg.unavailable || 'Servidor inativo tente mais tarde.', false);
      return;
    }
    banner('Erro de conexão', 'Tentando conectar...');
    setTimeout(connect, Math.min(500 * failures, 3000));
  };
}

function send(id, ev, value, params) {
  if (!socket || socket.readyState !== WebSocket.OPEN || ended) return;
  const msg = { seq: ++seq, id, ev };
  if (value !== undefined) msg.v = value;
  if (params) msg.p = params;
  if (dirty.size) {
    msg.sync = [...dirty.entries()];
    dirty.clear();
    for (const [box] of msg.sync) told(box);
  }
  const text = JSON.stringify(msg);
  if (cfg.maxmsg && utf8Length(text) > cfg.maxmsg) {
    refuseTooLong(msg);
    return;
  }
  socket.send(text);
  document.body.classList.add('orv-busy');
  restartWaitTimer();
}

function utf8Length(text) {
  return new TextEncoder().encode(text).length;
}

// A box's value that would not fit in one message, with room for the event around it. A JSON character
// takes at most 6 bytes, so a short text is never measured.
const ENVELOPE = 256;
function overMessageLimit(length, text) {
  if (!cfg.maxmsg || length * 6 + ENVELOPE <= cfg.maxmsg) return false;
  return utf8Length(JSON.stringify(text())) + ENVELOPE > cfg.maxmsg;
}

// A message the server would not read is never sent (the server would close the tab's socket): the box
// with the longest text gets back the value the server has, the other boxes' edits wait for the next event.
function refuseTooLong(msg) {
  --seq;
  const values = (msg.sync || []).slice();
  if (msg.v !== undefined) values.push([msg.id, msg.v]);
  let longest = null;
  for (const entry of values) if (!longest || String(entry[1]).length > String(longest[1]).length) longest = entry;
  for (const [id, v] of msg.sync || []) if (id !== longest[0]) dirty.set(id, v);
  const node = nodes.get(longest[0]);
  if (node && node.input) {
    node.typed = false;
    setMaskedValue(node.input, (node.p && node.p.value) || '');
    node.input.focus();
  }
  notice(cfg.toolong || 'Texto grande demais.');
}

// No answer within the request time-out: the tab asks the server whether its socket still reaches it. A
// server busy with a long call says so and the wait goes on, the mask kept; no word back ends the wait.
function restartWaitTimer() {
  probing = false;
  armWaitTimer();
}

function armWaitTimer() {
  clearTimeout(waitTimer);
  if (seq <= acked) return;
  waitTimer = setTimeout(() => {
    if (!probing && socket && socket.readyState === WebSocket.OPEN && !ended) {
      probing = true;
      socket.send(PROBE);
      armWaitTimer();
      return;
    }
    idle();
    notice('Erro de conexão');
  }, cfg.timeout || 30000);
}

// The server has the box's value now: what it sends for the box again is shown.
function told(id) {
  const node = nodes.get(id);
  if (node) node.typed = false;
}

function idle() {
  acked = seq;
  clearTimeout(waitTimer);
  document.body.classList.remove('orv-busy');
  if (waitMaskNode) {
    setMask(waitMaskNode, waitMaskNode.p.mask || '');
    waitMaskNode = null;
  }
}

// A reload of the tab returns to the session the tab had, while that session still waits for it (a closed
// tab's session ends after the server's grace period); the session made for the reloaded page is let go.
const tabKey = 'orv-aba';

function remember() {
  try { sessionStorage.setItem(tabKey, JSON.stringify({ sid, url: location.href })); } catch { /* no storage */ }
}

function previousSession() {
  const nav = performance.getEntriesByType('navigation')[0];
  if (!nav || nav.type !== 'reload') return null;
  let prev = null;
  try { prev = JSON.parse(sessionStorage.getItem(tabKey) || 'null'); } catch { return null; }
  return prev && prev.url === location.href && prev.sid && prev.sid !== sid ? prev.sid : null;
}

// A page that goes (a reload, a close) tells the server what was typed and not yet sent, the box being
// typed in included, so that the tab coming back finds it in its forms.
function sendTyping() {
  for (const node of nodes.values()) {
    if (node.typed && node.input && wants(node, 'change')) send(node.id, 'change', node.input.value);
  }
  if (dirty.size) send(dirty.keys().next().value, 'sync');
}

window.addEventListener('pagehide', sendTyping);

function letGo(id) {
  const s = socketTo(id);
  s.onopen = () => {
    s.send(JSON.stringify({ bye: 1 }));
    s.close();
  };
}

// The page owns a history entry above its own: a back gesture or key lands on the page again instead
// of leaving the session, and the entry is put back for the next one.
function keepHistory() {
  try {
    history.replaceState({ orv: 'base' }, '');
    history.pushState({ orv: 'aba' }, '');
    window.addEventListener('popstate', () => history.pushState({ orv: 'aba' }, ''));
  } catch { /* no history API */ }
}

function start() {
  keepHistory();
  const prev = previousSession();
  if (!prev) {
    remember();
    connect();
    return;
  }
  const fresh = sid;
  sid = prev;
  whole = true;
  firstFrame = (frame) => {
    whole = false;
    if (frame.t === 'upd') {
      remember();
      letGo(fresh);
      return true;
    }
    // Gone meanwhile: the page keeps the session it was given.
    sid = fresh;
    const old = socket;
    socket = null;
    old.close();
    remember();
    connect();
    return false;
  };
  connect();
}

// --- frames ----------------------------------------------------------------------------------------

function onFrame(frame) {
  if (frame.t === 'upd') {
    focusAfter = null;
    for (const op of frame.ops || []) applyOp(op);
    // After the frame's forms are on the page (a form's show handler names the control first).
    const target = focusAfter && nodes.get(focusAfter);
    if (target) focusNode(target);
    typeHeldKeys();
    if (frame.ack !== undefined && frame.ack >= seq) {
      idle();
      heldKeys.length = 0;  // the answer focused no box: they would have typed nothing
    }
  } else if (frame.t === 'end') {
    endPage('', frame.msg, false);
  } else if (frame.t === 'invalid') {
    endPage('', frame.msg || cfg.invalid, true);
  } else if (frame.t === 'error') {
    endPage('Uma exceção ocorreu no aplicativo:', frame.msg, false);
  }
}

let focusAfter = null;
let focusLater = null;   // a box named while a message or a modal window stood over it

// A box under a message box or a modal window takes the focus once they are closed, as on the desktop: taking
// it now would leave it to the message's button at once, and its exit would check it, and tell it, again.
function focusNode(target) {
  if (coveringWindow(target)) { focusLater = target.id; return; }
  focusLater = null;
  (target.input || target.el).focus();
}

function coveringWindow(node) {
  const overlays = [...document.querySelectorAll('.orv-overlay')];
  const own = overlays.indexOf(node.el.closest('.orv-overlay'));
  return overlays.slice(own + 1).find((o) => o.classList.contains('orv-modal') || o.querySelector('.orv-msgbox'));
}

function focusWhenUncovered() {
  const target = focusLater && nodes.get(focusLater);
  if (!target) { focusLater = null; return; }
  if (!coveringWindow(target)) focusNode(target);
}

// A box, a list or a grid takes its keys itself, also while the page waits; a button or a link its space.
function takesKeys(t, key) {
  if (!t || t === document.body) return false;
  if (/^(BUTTON|A)$/.test(t.tagName)) return key === ' ';
  return t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName) || !!t.closest('.orv-grid');
}

// Characters typed while the page waits for the server's answer (a form being opened from the menu) and
// outside any box are held; once the answer is on the page they are typed into the box it focused, as a
// desktop form takes the keys typed while it was being made.
document.addEventListener('keydown', (e) => {
  // A box has the focus now: the held keys come before this one.
  if (takesKeys(e.target, e.key)) { typeHeldKeys(); return; }
  if (ended || seq <= acked || e.ctrlKey || e.altKey || e.metaKey || e.key.length !== 1) return;
  e.preventDefault();
  heldKeys.push(e.key);
}, true);

function typeHeldKeys() {
  const box = document.activeElement;
  if (!heldKeys.length || !box || !/^(INPUT|TEXTAREA)$/.test(box.tagName) || box.readOnly || box.disabled) return;
  const keys = heldKeys.splice(0);
  if (!box.inputmask) {
    document.execCommand('insertText', false, keys.join(''));
    return;
  }
  // A masked box takes them through its mask's key handling, one by one as typed, its caret following.
  for (const key of keys) {
    box.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    box.dispatchEvent(new KeyboardEvent('keypress', { key, bubbles: true, cancelable: true }));
  }
}

function applyOp(op) {
  switch (op.op) {
    case 'form': showForm(op.w, op.mode); break;
    case 'new': {
      const parent = nodes.get(op.parent);
      if (parent) insertChild(parent, build(op.w), op.index);
      break;
    }
    case 'set': {
      const node = nodes.get(op.id);
      if (node) update(node, op.p);
      break;
    }
    case 'del': {
      const node = nodes.get(op.id);
      if (node) destroy(node);
      break;
    }
    case 'download': download(op.url, op.name); break;
    case 'open': window.open(op.url, op.target || '_blank'); break;
    case 'notice': notice(op.text); break;
    case 'upload': uploadDialog(op); break;
    case 'focus': focusAfter = op.id; break;
    case 'print': {
      // The framed document's own window prints, so only the report goes to the printer.
      const node = nodes.get(op.id);
      try { node.el.contentWindow.focus(); node.el.contentWindow.print(); } catch { window.print(); }
      break;
    }
    default: if (ext.ops[op.op]) ext.ops[op.op](op);
  }
}

// --- the tree --------------------------------------------------------------------------------------

function el(tag, cls, parent) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (parent) parent.appendChild(e);
  return e;
}

function build(w) {
  const node = { id: w.id, k: w.k, p: {}, children: [], parent: null, cls: [] };
  nodes.set(w.id, node);
  (makers[w.k] || (ext.kinds[w.k] && ext.kinds[w.k].make) || makers.none)(node);
  node.el.dataset.orvId = w.id;
  update(node, w.p);
  for (const c of w.c || []) insertChild(node, build(c));
  return node;
}

function insertChild(parent, child, index) {
  child.parent = parent;
  if (index === undefined || index >= parent.children.length) {
    parent.children.push(child);
  } else {
    parent.children.splice(index, 0, child);
  }
  if (parent.k === 'pages') {
    const i = parent.children.indexOf(child);
    const next = parent.children[i + 1];
    parent.body.insertBefore(child.el, next ? next.el : null);
    parent.bar.insertBefore(child.head, next ? next.head : null);
    showActivePage(parent);
    return;
  }
  const box = parent.box || parent.el;
  const i = parent.children.indexOf(child);
  const next = parent.children[i + 1];
  box.insertBefore(child.el, next ? next.el : null);
}

function destroy(node) {
  for (const c of [...node.children]) destroy(c);
  if (ext.kinds[node.k] && ext.kinds[node.k].destroy) ext.kinds[node.k].destroy(node);
  nodes.delete(node.id);
  dirty.delete(node.id);
  if (node.parent) {
    node.parent.children = node.parent.children.filter((c) => c !== node);
  }
  if (node.head instanceof Element) node.head.remove();  // a tab's head; other kinds keep other things there
  if (node.overlay) node.overlay.remove();
  node.el.remove();
  if (node.overlay && focusLater) focusWhenUncovered();
}

function input(node, tag, type) {
  node.el = el('div', 'orv-field');
  node.label = el('label', 'orv-field-label', node.el);
  node.input = el(tag, 'orv-input', node.el);
  if (type) node.input.type = type;
  node.input.id = `${node.id}-inputEl`;
  node.label.htmlFor = node.input.id;
  const value = () => node.input.value;
  // A text (typed, pasted, dropped) that would leave the box's value too long for a message to the server
  // is refused before it lands: the box keeps what it had. Megabytes in a box would also hold the page up
  // while the browser lays them out.
  node.input.addEventListener('beforeinput', (e) => {
    const added = e.data != null ? e.data : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
    if (!added) return;
    const box = node.input;
    const start = box.selectionStart ?? box.value.length, end = box.selectionEnd ?? start;
    const next = () => box.value.slice(0, start) + added + box.value.slice(end);
    // A number or month box takes only what it can hold, as a mask would.
    if (!takesChars(node.p.chars, box, e, added)) return;
    if (!overMessageLimit(box.value.length - (end - start) + added.length, next)) return;
    e.preventDefault();
    notice(cfg.toolong || 'Texto grande demais.');
  });
  node.input.addEventListener('input', () => {
    // Typed and not yet told to the server: a value the server sends meanwhile is older than the typing.
    node.typed = true;
    if (!wants(node, 'change')) dirty.set(node.id, value());
  });
  node.input.addEventListener('change', () => {
    if (wants(node, 'change')) {
      dirty.delete(node.id);
      told(node.id);
      send(node.id, 'change', value());
    } else {
      dirty.set(node.id, value());
    }
  });
  // After the blur's own work: a masked edit reports its change from the mask's blur handler, and the
  // exit must reach the server after that change.
  node.input.addEventListener('blur', () => {
    if (wants(node, 'exit')) setTimeout(() => send(node.id, 'exit'), 0);
  });
  // Before the mask's own key handling, which comes after its deferred click and focus work.
  node.input.addEventListener('keydown', (e) => caretForMask(node.input, e), true);
  // An edit with an Enter handler: Enter goes to the server instead of moving on.
  node.input.addEventListener('keydown', (e) => {
    if (wants(node, 'key') && Array.isArray(node.p.keys) && node.p.keys.includes(e.key)) {
      e.preventDefault();
      e.stopPropagation();
      send(node.id, 'key', e.key);
      return;
    }
    if (e.key !== 'Enter' || !wants(node, 'enter') || tag !== 'input') return;
    e.preventDefault();
    e.stopPropagation();
    dirty.delete(node.id);
    told(node.id);
    send(node.id, 'enter', value());
  });
  // Keys whose release the server handles (a date box cleared by Backspace or Delete); the key still
  // does its own work in the box first.
  node.input.addEventListener('keyup', (e) => {
    if (wants(node, 'keyup') && Array.isArray(node.p.upkeys) && node.p.upkeys.includes(e.key)) {
      told(node.id);
      send(node.id, 'keyup', e.key, { v: value() });
    }
  });
}

// What a box of a kind (p.chars) takes: a code, month or year only digits; a whole number also its sign in
// front; a number also its thousands points and one decimal comma.
const CHARS = {
  digits: { chars: /^[0-9]*$/, whole: /^[0-9]*$/ },
  integer: { chars: /^[0-9-]*$/, whole: /^-?[0-9]*$/ },
  number: { chars: /^[0-9.,-]*$/, whole: /^-?[0-9.]*(,[0-9]*)?$/ },
};

// A text added to a box of `kind` is refused when it brings a character the kind never holds, or when it
// spoils a value the kind held (a second sign, a second comma).
function holds(kind, value, added, next) {
  const k = CHARS[kind];
  if (!k) return true;
  return k.chars.test(added) && (k.whole.test(next()) || !k.whole.test(value));
}

// Whether a text about to land in a box of `kind` may: what the kind holds lands; a pasted value with the white
// space a copied cell brings around it (a spreadsheet's line break) lands without it; anything else is refused.
function takesChars(kind, box, e, added) {
  if (!CHARS[kind]) return true;
  const start = box.selectionStart ?? box.value.length, end = box.selectionEnd ?? start;
  const joined = (text) => () => box.value.slice(0, start) + text + box.value.slice(end);
  if (holds(kind, box.value, added, joined(added))) return true;
  e.preventDefault();
  const trimmed = added.trim();
  if (trimmed && trimmed !== added && holds(kind, box.value, trimmed, joined(trimmed))) {
    document.execCommand('insertText', false, trimmed);
  }
  return false;
}

const nativeValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get;

// The mask moves the caret of a box clicked or entered to the end of what it holds, but only after the event
// (a timer of its own): a key typed before that lands where the click left the caret, past the blanks, and is
// lost. The caret goes now to the first blank; a full box typed at its end is typed again from its start.
function caretForMask(box, e) {
  if (!box.inputmask || e.key.length !== 1 || e.ctrlKey || e.altKey || e.metaKey || box.readOnly) return;
  // What the box shows: the mask reads an untouched box as empty.
  const value = nativeValue.call(box);
  const at = box.selectionStart, end = box.selectionEnd;
  if (at === null || at !== end || !value) return;
  const blank = value.indexOf('_');
  if (blank < 0) {
    if (at >= value.length) box.setSelectionRange(0, value.length);
  } else if (at > blank) {
    box.setSelectionRange(blank, blank);
  }
}

function wants(node, ev) {
  return Array.isArray(node.p.ev) && node.p.ev.includes(ev);
}

const makers = {
  none(node) { node.el = el('span', 'orv-none'); node.el.hidden = true; },
  form(node) {
    node.el = el('div', 'orv-form');
    node.head = el('div', 'orv-form-head', node.el);
    node.title = el('span', 'orv-form-title', node.head);
    const close = el('button', 'orv-form-close', node.head);
    close.type = 'button';
    close.textContent = '×';
    close.title = 'Fechar';
    close.addEventListener('click', () => send(node.id, 'close'));
    node.box = el('div', 'orv-form-body', node.el);
    node.el.addEventListener('keydown', (e) => shortcut(node, e) || navigate(node, e));
  },
  panel(node) {
    node.el = el('div', 'orv-panel');
    node.title = el('div', 'orv-panel-title', node.el);
    node.box = el('div', 'orv-panel-body', node.el);
    node.el.addEventListener('click', (e) => {
      if ((e.target === node.el || e.target === node.box) && wants(node, 'click')) send(node.id, 'click');
    });
  },
  label(node) { node.el = el('div', 'orv-label'); },
  progress(node) {
    node.el = el('div', 'orv-progress');
    node.bar = el('div', 'orv-progress-bar', node.el);
    node.text = el('span', 'orv-progress-text', node.el);
  },
  edit(node) { input(node, 'input', 'text'); },
  date(node) { input(node, 'input', 'text'); node.input.classList.add('orv-date'); },
  memo(node) { input(node, 'textarea'); },
  combo(node) {
    node.el = el('div', 'orv-field');
    node.label = el('label', 'orv-field-label', node.el);
  },
  check(node) {
    node.el = el('label', 'orv-check');
    node.input = el('input', '', node.el);
    node.input.type = 'checkbox';
    node.input.id = `${node.id}-inputEl`;
    node.text = el('span', '', node.el);
    node.input.addEventListener('change', () => {
      const v = node.input.checked ? 'true' : 'false';
      if (wants(node, 'change')) { dirty.delete(node.id); send(node.id, 'change', v); } else dirty.set(node.id, v);
    });
  },
  radio(node) {
    node.el = el('fieldset', 'orv-radio');
    node.legend = el('legend', '', node.el);
    node.box = el('div', 'orv-radio-items', node.el);
  },
  button(node) {
    node.el = el('button', 'orv-button');
    node.el.type = 'button';
    node.el.addEventListener('click', () => {
      if (!wants(node, 'click') || node.el.disabled) return;
      if (node.p.wait) {
        const form = formOf(node);
        if (form) { waitMaskNode = form; setMask(form, node.p.wait); }
      }
      send(node.id, 'click');
    });
  },
  pages(node) {
    node.el = el('div', 'orv-pages');
    node.bar = el('div', 'orv-tabbar', node.el);
    node.body = el('div', 'orv-pagebody', node.el);
  },
  tab(node) {
    node.el = el('div', 'orv-page');
    node.head = el('div', 'orv-tab');
    node.caption = el('span', 'orv-tab-caption', node.head);
    node.closer = el('span', 'orv-tab-close', node.head);
    node.closer.textContent = '×';
    node.closer.title = 'Fechar';
    node.head.addEventListener('click', (e) => {
      const pages = node.parent;
      if (!pages) return;
      if (e.target === node.closer) { send(node.id, 'tabclose'); return; }
      if (pages.p.active === node.id || node.p.disabled) return;
      pages.p.active = node.id;
      showActivePage(pages);
      send(pages.id, 'tabchange', node.id);
    });
    node.box = node.el;
  },
  image(node) {
    node.el = el('img', 'orv-image');
    node.el.alt = '';
    node.el.addEventListener('click', () => { if (wants(node, 'click')) send(node.id, 'click'); });
  },
  html(node) { node.el = el('div', 'orv-html'); },
  frame(node) { node.el = el('iframe', 'orv-frame'); },
};

function setClasses(node, list) {
  for (const c of node.cls) node.el.classList.remove(c);
  node.cls = list || [];
  for (const c of node.cls) node.el.classList.add(c);
}

function setMaskedValue(input, value) {
  if (input.inputmask) input.inputmask.setValue(value); else input.value = value;
}

function applyMask(input, mask) {
  if (input.inputmask) input.inputmask.remove();
  if (mask && window.Inputmask) {
    window.Inputmask({ mask, autoUnmask: false, placeholder: '_', showMaskOnHover: false }).mask(input);
  }
}

// Applies the server's properties to a node; the common ones first, then the kind's own.
function update(node, p) {
  const old = node.p;
  node.p = p;
  const e = node.el;
  e.style.display = p.hidden ? 'none' : '';
  e.classList.toggle('orv-hidden', !!p.hidden);
  if (node.head && node.k === 'tab') {
    node.head.style.display = p.hidden || p.notab ? 'none' : '';
    node.head.classList.toggle('orv-disabled', !!p.disabled);
  }
  e.title = p.hint || '';
  e.style.backgroundColor = p.color || '';
  e.style.width = p.w ? `${p.w}px` : '';
  e.style.height = p.h ? `${p.h}px` : '';
  e.classList.toggle('orv-fill', !!p.fill);
  e.classList.toggle('orv-fixed', !!(p.w || p.h) && !p.fill);
  e.classList.toggle('orv-disabled', !!p.disabled);
  setClasses(node, p.cls);
  if (node.input) {
    node.input.disabled = !!p.disabled;
    node.input.readOnly = !!p.ro;
    e.classList.toggle('orv-readonly', !!p.ro);
  }
  if (node.label) {
    node.label.textContent = p.label || '';
    node.label.style.display = p.label ? '' : 'none';
  }
  switch (node.k) {
    case 'form':
      node.title.textContent = p.caption || '';
      e.classList.toggle('orv-noborder', !!p.noborder);
      e.classList.toggle('orv-maximized', !!p.maximized);
      // A click's wait text stays until the click is answered, unless the server masks the form itself.
      if (waitMaskNode !== node || p.mask) setMask(node, p.mask || '');
      break;
    case 'panel':
      node.title.textContent = p.title || '';
      node.title.style.display = p.title ? '' : 'none';
      e.classList.toggle('orv-row', !!p.row);
      e.classList.toggle('orv-border', !!p.border);
      break;
    case 'progress': {
      const pct = Math.round(100 * (p.pos || 0) / (p.max || 1));
      node.bar.style.width = `${pct}%`;
      node.text.textContent = `${pct}%`;
      break;
    }
    case 'label':
      if (p.html) e.innerHTML = p.text || ''; else e.textContent = p.text || '';
      e.classList.toggle('orv-bold', !!p.bold);
      break;
    case 'edit':
    case 'date':
    case 'memo': {
      const mask = node.k === 'memo' ? '' : (p.mask || '');
      if (mask !== (node.mask || '')) { applyMask(node.input, mask); node.mask = mask; }
      // Typing the server has not had yet stays: it reaches the server with the next event.
      if (!node.typed && node.input.value !== (p.value || '')) setMaskedValue(node.input, p.value || '');
      if (node.k === 'edit') node.input.type = p.password ? 'password' : 'text';
      if (node.k !== 'date') {
        if (p.maxlen) node.input.maxLength = p.maxlen; else node.input.removeAttribute('maxlength');
      }
      break;
    }
    case 'combo': buildCombo(node, p, old); break;
    case 'check':
      node.input.disabled = !!p.disabled || !!p.ro;
      node.text.textContent = p.text || '';
      node.input.checked = !!p.checked;
      break;
    case 'radio': buildRadio(node, p); break;
    case 'button':
      e.textContent = buttonCaption(p.text);
      e.disabled = !!p.disabled;
      break;
    case 'pages':
      node.bar.style.display = p.notabs ? 'none' : '';
      showActivePage(node);
      break;
    case 'tab':
      node.caption.textContent = p.text || '';
      node.closer.style.display = p.closable ? '' : 'none';
      if (node.parent) showActivePage(node.parent);
      break;
    case 'image':
      if (p.src) e.src = p.src; else e.removeAttribute('src');
      e.classList.toggle('orv-stretch', !!p.stretch);
      e.classList.toggle('orv-center', !!p.center);
      break;
    case 'html':
      if (old.html !== p.html) {
        if (p.scripts) runHtml(e, p.html || '');
        else e.innerHTML = p.html || '';
      }
      break;
    case 'frame':
      if (old.src !== p.src) e.src = p.src || 'about:blank';
      else if (old.reload !== p.reload) {
        // The same address with a fragment would only scroll: the document is loaded again.
        try { e.contentWindow.location.reload(); } catch { e.src = p.src || 'about:blank'; }
      }
      break;
    default:
      if (ext.kinds[node.k] && ext.kinds[node.k].update) ext.kinds[node.k].update(node, p, old);
  }
}

// A chart follows its box: drawn while its tab was hidden it takes its size once the tab is shown, and
// it is drawn again whenever the window changes its box.
const chartBoxes = window.ResizeObserver && new ResizeObserver((entries) => {
  for (const entry of entries) {
    const chart = window.echarts && window.echarts.getInstanceByDom(entry.target);
    if (chart && entry.contentRect.width > 0 && entry.contentRect.height > 0) chart.resize();
  }
});

if (window.echarts && chartBoxes) {
  const init = window.echarts.init;
  window.echarts.init = function (box, ...rest) {
    const chart = init.call(this, box, ...rest);
    if (box) chartBoxes.observe(box);
    return chart;
  };
}

// HTML the program built itself, its scripts run in order; the charts drawn before are let go first.
function runHtml(e, html) {
  if (window.echarts) e.querySelectorAll('[_echarts_instance_]').forEach((c) => window.echarts.dispose(c));
  e.innerHTML = html;
  for (const old of e.querySelectorAll('script')) {
    const s = document.createElement('script');
    for (const a of old.attributes) s.setAttribute(a.name, a.value);
    s.textContent = old.textContent;
    old.replaceWith(s);
  }
}

// A button caption's "&" marks its access key, as the forms write them ("&Novo"); "&&" is an ampersand.
function buttonCaption(text) {
  return (text || '').replace(/&(&?)/g, (m, amp) => amp);
}

function buildCombo(node, p, old) {
  const same = JSON.stringify(old.items) === JSON.stringify(p.items) && !!old.editable === !!p.editable && node.input;
  if (!same) {
    if (node.input) node.input.remove();
    if (node.list) node.list.remove();
    if (p.editable) {
      node.input = el('input', 'orv-input', node.el);
      node.list = el('datalist', '', node.el);
      node.list.id = `${node.id}-list`;
      node.input.setAttribute('list', node.list.id);
      for (const item of p.items || []) el('option', '', node.list).value = item;
    } else {
      node.input = el('select', 'orv-input', node.el);
      el('option', '', node.input).value = '';
      for (const item of p.items || []) {
        const o = el('option', '', node.input);
        o.value = item;
        o.textContent = item;
      }
    }
    node.input.id = `${node.id}-inputEl`;
    node.label.htmlFor = node.input.id;
    node.input.addEventListener('change', () => {
      if (wants(node, 'change')) { dirty.delete(node.id); send(node.id, 'change', node.input.value); } else dirty.set(node.id, node.input.value);
    });
  }
  node.input.value = p.value || '';
  node.input.disabled = !!p.disabled || (!p.editable && !!p.ro);
  node.input.readOnly = !!p.ro;
}

function buildRadio(node, p) {
  node.legend.textContent = p.text || '';
  node.legend.style.display = p.text ? '' : 'none';
  node.box.innerHTML = '';
  node.box.style.gridTemplateColumns = `repeat(${p.columns || 1}, auto)`;
  (p.items || []).forEach((item, i) => {
    const l = el('label', 'orv-check', node.box);
    const r = el('input', '', l);
    r.type = 'radio';
    r.name = node.id;
    r.value = String(i);
    r.checked = p.index === i;
    r.disabled = !!p.disabled || !!p.ro;
    el('span', '', l).textContent = item;
    r.addEventListener('change', () => {
      if (!r.checked) return;
      if (wants(node, 'change')) { dirty.delete(node.id); send(node.id, 'change', String(i)); } else dirty.set(node.id, String(i));
    });
  });
}

function showActivePage(pages) {
  for (const c of pages.children) {
    const active = c.id === pages.p.active;
    c.el.classList.toggle('orv-active', active);
    if (c.head) c.head.classList.toggle('orv-active', active);
  }
}

function formOf(node) {
  let n = node;
  while (n && n.k !== 'form') n = n.parent;
  return n;
}

function setMask(form, text) {
  if (!form.maskEl) {
    form.maskEl = el('div', 'orv-mask', form.el);
    form.maskText = el('div', 'orv-mask-text', form.maskEl);
  }
  form.maskEl.style.display = text ? '' : 'none';
  form.maskText.textContent = text || '';
}

function showForm(w, mode) {
  const shown = nodes.get(w.id);
  if (shown && !shown.parent) destroy(shown);
  const node = build(w);
  document.getElementById('orv-loading')?.remove();
  if (mode === 'main') {
    node.el.classList.add('orv-main');
    root.appendChild(node.el);
    return;
  }
  // A window: over the page, behind an overlay when modal.
  const overlay = el('div', mode === 'modal' ? 'orv-overlay orv-modal' : 'orv-overlay orv-modeless', document.body);
  overlay.style.zIndex = String(++zIndex);
  node.overlay = overlay;
  node.el.classList.add('orv-window');
  overlay.appendChild(node.el);
  const first = node.el.querySelector('.orv-default') ||
    node.el.querySelector('input:not([disabled]):not([readonly]), textarea, select, button');
  if (first) first.focus();
}

// A key the form takes (p.keys, "Alt+C", "Escape") goes to the server instead of the page.
function shortcut(form, e) {
  if (!Array.isArray(form.p.keys)) return false;
  const letter = /^Key([A-Z])$/.exec(e.code || '');
  let key = null;
  if (e.key === 'Escape' && !e.altKey && !e.ctrlKey && !e.shiftKey) key = 'Escape';
  else if (e.altKey && letter) key = 'Alt+' + letter[1];
  if (!key || !form.p.keys.includes(key) || e.target.closest('.orv-form') !== form.el) return false;
  e.preventDefault();
  e.stopPropagation();
  send(form.id, 'key', key);
  return true;
}

// Enter moves to the next field, Ctrl+Up to the previous one, never past either end.
function navigate(form, e) {
  if (!form.p.nav) return;
  const t = e.target;
  const forward = e.key === 'Enter' && !e.ctrlKey && !e.altKey && t.tagName !== 'TEXTAREA' && t.tagName !== 'BUTTON';
  const back = e.key === 'ArrowUp' && e.ctrlKey;
  if (!forward && !back) return;
  if (t.closest('.orv-form') !== form.el) return;
  const fields = [...form.el.querySelectorAll('input, select, textarea, button.orv-button')]
    .filter((f) => !f.disabled && f.offsetParent !== null && f.closest('.orv-form') === form.el);
  const i = fields.indexOf(t);
  if (i < 0) return;
  const next = fields[forward ? i + 1 : i - 1];
  e.preventDefault();
  if (!next) return;
  next.focus();
  if (next.select && next.tagName !== 'BUTTON') next.select();
}

// --- files and notices -----------------------------------------------------------------------------

function download(url, name) {
  const a = el('a', '', document.body);
  a.href = url;
  a.download = name || '';
  a.click();
  a.remove();
}

// A notice as the notice library shows one: in a corner, over nothing the clerk needs, taking no focus and no
// click, gone after the library's time (longer for a long text).
function notice(text) {
  let stack = document.getElementById('orv-notices');
  if (!stack) {
    stack = el('div', 'orv-notices', document.body);
    stack.id = 'orv-notices';
  }
  stack.style.zIndex = String(++zIndex + 1000);
  const box = el('div', 'orv-notice', stack);
  box.setAttribute('role', 'status');
  el('div', 'orv-notice-text', box).textContent = text;
  const lasts = (window.humane && window.humane.timeout) || 2500;
  setTimeout(() => box.remove(), lasts + 40 * String(text).length);
}

function uploadDialog(op) {
  const overlay = el('div', 'orv-overlay orv-modal', document.body);
  overlay.style.zIndex = String(++zIndex);
  const win = el('div', 'orv-form orv-window orv-upload', overlay);
  win.style.position = 'relative';
  el('div', 'orv-form-head', win).textContent = op.title || '';
  const body = el('div', 'orv-form-body', win);
  const pick = el('div', 'orv-panel orv-row', body);
  const file = el('input', 'orv-upload-file', pick);
  file.type = 'file';
  file.hidden = true;
  if (op.accept) file.accept = op.accept;
  const browse = el('button', 'orv-button', pick);
  browse.type = 'button';
  browse.textContent = 'Procurar...';
  const chosen = el('div', 'orv-upload-name', pick);
  browse.addEventListener('click', () => file.click());
  file.addEventListener('change', () => { chosen.textContent = file.files[0] ? file.files[0].name : ''; });
  const row = el('div', 'orv-panel orv-row', body);
  const go = el('button', 'orv-button', row);
  go.type = 'button';
  go.textContent = 'Upload';
  const cancel = el('button', 'orv-button', row);
  cancel.type = 'button';
  cancel.textContent = 'Cancelar';
  let xhr = null;
  let wait = null;
  const waiting = (text) => {
    if (!wait) {
      wait = el('div', 'orv-mask', win);
      const box = el('div', 'orv-mask-text', wait);
      el('div', 'orv-upload-wait-title', box).textContent = 'Efetuando Upload';
      wait.text = el('div', 'orv-upload-wait-text', box);
      const stop = el('button', 'orv-button', box);
      stop.type = 'button';
      stop.textContent = 'Cancelar';
      stop.addEventListener('click', () => cancel.click());
    }
    wait.text.textContent = text;
  };
  const idleAgain = () => { if (wait) { wait.remove(); wait = null; } xhr = null; go.disabled = false; };
  cancel.addEventListener('click', () => {
    if (xhr) xhr.abort();
    overlay.remove();
    send(op.id, 'cancel');
  });
  // A failed send ends the dialog when the server handles failures; otherwise it may be tried again.
  const failed = (reason) => {
    idleAgain();
    if (!op.onerror) { notice(reason ? `Erro ao Efetuar o Upload\n${reason}` : 'Erro ao Efetuar o Upload'); return; }
    overlay.remove();
    send(op.id, 'error', reason || 'Erro ao Efetuar o Upload');
  };
  go.addEventListener('click', () => {
    const f = file.files[0];
    if (!f) { notice('Por favor, selecione um Arquivo'); return; }
    if (op.max > 0 && f.size > op.max) { notice(op.maxmsg); return; }
    go.disabled = true;
    waiting('Aguarde');
    xhr = new XMLHttpRequest();
    xhr.open('POST', op.url);
    xhr.setRequestHeader('X-File-Name', encodeURIComponent(f.name));
    // Sent: the server stores the file before it answers.
    xhr.upload.addEventListener('load', () => waiting('Processando....'));
    xhr.addEventListener('load', () => {
      const res = xhr;
      if (res.status >= 200 && res.status < 300) { idleAgain(); overlay.remove(); return; }
      if (res.status === 413) { idleAgain(); notice(op.maxmsg); return; }
      failed(res.responseText);
    });
    xhr.addEventListener('error', () => failed('Erro de conexão'));
    xhr.send(f);
  });
}

// The page of an ended session: a first line, the message, and the way back in.
function endPage(first, message, restartOnNext) {
  ended = true;
  idle();
  for (const n of [...nodes.values()]) if (!n.parent) destroy(n);
  document.querySelectorAll('.orv-overlay, .orv-notices').forEach((x) => x.remove());
  document.getElementById('orv-loading')?.remove();
  banner(null);
  root.innerHTML = '';
  const table = el('table', 'orv-end', root);
  const tr = el('tr', '', table);
  el('td', 'orv-end-pic', tr);
  const td = el('td', 'orv-end-text', tr);
  el('div', 'orv-end-first', td).textContent = first;
  el('div', 'orv-end-message', td).textContent = message || '';
  const a = el('a', 'orv-end-link', el('div', '', td));
  a.href = location.pathname + location.search;
  a.textContent = 'Reiniciar Aplicação';
  const title = el('div', 'orv-end-title', td);
  el('i', '', el('b', '', title)).textContent = 'Módulo Orvalune';
  el('td', 'orv-end-pic', tr);
  if (socket) { try { socket.close(); } catch { /* already closed */ } }
  if (restartOnNext) {
    // The next request starts the session again.
    const restart = () => location.reload();
    document.addEventListener('click', restart, { once: true });
    document.addEventListener('keydown', restart, { once: true });
  }
}

function banner(text, sub) {
  let b = document.getElementById('orv-banner');
  if (!text) { if (b) b.remove(); return; }
  if (!b) { b = el('div', 'orv-banner', document.body); b.id = 'orv-banner'; }
  b.textContent = sub ? `${text} - ${sub}` : text;
}

// Scripts of an HTML frame reach the server through orv.ajax(element, name, params).
window.orv = {
  send, el, formOf, setMask, holds, takesChars, zIndex: () => ++zIndex, node: (id) => nodes.get(id),
  ajax(element, name, params) {
    const host = element && element.closest ? element.closest('.orv-html') : null;
    if (host) send(host.dataset.orvId, 'ajax', name, params || {});
  },
};

// The event call of a program's HTML page: ajaxRequest(element, 'EVENT', ['key=value', ...]), each value
// split from its key at the first "=".
window.ajaxRequest = (element, name, list) => {
  const params = {};
  for (const item of list || []) {
    const text = String(item);
    const at = text.indexOf('=');
    if (at < 0) params[text] = '';
    else params[text.slice(0, at)] = text.slice(at + 1);
  }
  window.orv.ajax(element, name, params);
};

start();

// The data grid: draws the page of rows the server sends and sends back clicks, keys, sorts, page moves,
// typed cells and the user's arrangement of the columns (dragged titles, dragged borders, the column
// chooser of the title row's right click). The server keeps the rows, the order, the current record,
// the selection and the columns.

const ext = window.orvExt || (window.orvExt = { kinds: {}, ops: {} });
const send = (...a) => window.orv.send(...a);

const style = document.createElement('style');
style.textContent = `
.orv-grid { display: flex; flex-direction: column; border: 1px solid #b5b8c8; background: #fff; min-height: 120px; outline: none; }
.orv-grid:focus { border-color: #4d9e9e; }
.orv-grid-scroll { flex: 1 1 auto; overflow: auto; min-height: 0; }
.orv-grid table { border-collapse: collapse; width: 100%; table-layout: fixed; }
.orv-grid th { position: sticky; top: 0; background: linear-gradient(#fafafa, #e2e4e4); border: 1px solid #c8c8c8; padding: 3px 5px; text-align: left; font-weight: 600; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; user-select: none; }
.orv-grid th.orv-sortable { cursor: pointer; }
.orv-grid th.orv-asc::after { content: ' \\25B2'; font-size: 10px; }
.orv-grid th.orv-desc::after { content: ' \\25BC'; font-size: 10px; }
.orv-grid td { border: 1px solid #eee; padding: 0 5px; height: 24px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.orv-grid tr.orv-cur td { background: #cfe6e6; }
.orv-grid tr.orv-sel td { background: #9fcaca; }
.orv-grid td.orv-cell { outline: 2px solid #4d9e9e; outline-offset: -2px; }
.orv-grid td input, .orv-grid td select { width: 100%; box-sizing: border-box; font: inherit; border: 0; padding: 2px; }
.orv-grid td.orv-check, .orv-grid th.orv-check { width: 24px; text-align: center; }
.orv-grid img.orv-cellimg { height: 18px; vertical-align: middle; }
.orv-grid-bar { display: flex; gap: 6px; align-items: center; padding: 2px 6px; border-top: 1px solid #c8c8c8; background: #f0f2f2; }
.orv-grid-bar button { font: inherit; min-width: 26px; }
.orv-grid-info { margin-left: auto; color: #444; }
.orv-grid th.orv-drop { box-shadow: inset 3px 0 0 #4d9e9e; }
.orv-grid-resize { position: absolute; top: 0; right: 0; width: 6px; height: 100%; cursor: col-resize; z-index: 1; }
.orv-grid-cols { position: fixed; z-index: 100000; background: #fff; border: 1px solid #b5b8c8; box-shadow: 2px 2px 6px rgba(0,0,0,.2); padding: 4px 0; }
.orv-grid-cols label { display: block; padding: 2px 10px; white-space: nowrap; cursor: pointer; }
.orv-grid-cols label:hover { background: #cfe6e6; }
`;
document.head.appendChild(style);

const PASS_KEYS = { F2: 113, F3: 114, F4: 115, F7: 118, F8: 119, Insert: 45, Delete: 46, Backspace: 8 };

function cellValue(c) { return c !== null && typeof c === 'object' ? c.v : c; }

// A key that starts editing the selected cell with the key typed (letters, digits, signs, space).
function startsEditing(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return false;
  return e.key.length === 1;
}

function make(node) {
  const { el } = window.orv;
  node.el = el('div', 'orv-grid');
  node.el.tabIndex = 0;
  node.scroll = el('div', 'orv-grid-scroll', node.el);
  node.table = el('table', '', node.scroll);
  node.thead = el('thead', '', node.table);
  node.tbody = el('tbody', '', node.table);
  node.bar = el('div', 'orv-grid-bar', node.el);
  node.col = 0;
  const btn = (text, title, fn) => {
    const b = el('button', 'orv-button', node.bar);
    b.type = 'button';
    b.textContent = text;
    b.title = title;
    b.addEventListener('click', fn);
    return b;
  };
  const pages = () => Math.max(1, Math.ceil((node.p.total || 0) / (node.p.size || 1)));
  node.first = btn('|<', 'Primeira página', () => send(node.id, 'page', '0'));
  node.prev = btn('<', 'Página anterior', () => send(node.id, 'page', String((node.p.page || 0) - 1)));
  node.pageText = el('span', 'orv-grid-page', node.bar);
  node.next = btn('>', 'Próxima página', () => send(node.id, 'page', String((node.p.page || 0) + 1)));
  node.last = btn('>|', 'Última página', () => send(node.id, 'page', String(pages() - 1)));
  node.refresh = btn('\u21bb', 'Atualizar', () => send(node.id, '_refresh'));
  node.info = el('span', 'orv-grid-info', node.bar);

  node.thead.addEventListener('click', (e) => {
    const th = e.target.closest('th');
    if (!th || !th.dataset.f || e.target.classList.contains('orv-grid-resize')) return;
    if (node.resized) { node.resized = false; return; }
    const col = node.p.cols.find((c) => c.f === th.dataset.f);
    if (col && col.s) send(node.id, 'sort', col.f);
  });
  // A click whose pressed row went meanwhile (a page of fewer rows) may land on the body of the table: the
  // row is the one pressed.
  node.tbody.addEventListener('mousedown', (e) => {
    const tr = e.target.closest('tr');
    node.pressed = tr ? tr.dataset.r : undefined;
  });
  const rowOf = (e) => {
    const tr = e.target.closest('tr');
    if (tr) return tr.dataset.r;
    return e.target === node.tbody ? node.pressed : undefined;
  };
  node.tbody.addEventListener('click', (e) => {
    const td = e.target.closest('td');
    const r = rowOf(e);
    if (r === undefined || node.editor) return;
    if (td && td.dataset.c !== undefined) node.col = Number(td.dataset.c);
    const check = !!(td && td.classList.contains('orv-check'));
    node.el.focus();
    const f = ((node.p.cols || [])[node.col] || {}).f || '';
    send(node.id, 'rowclick', r, { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey, check, f });
  });
  node.tbody.addEventListener('dblclick', (e) => {
    const r = rowOf(e);
    if (r === undefined) return;
    const td = e.target.closest('td');
    if (node.p.editable && td && td.dataset.c !== undefined) { node.col = Number(td.dataset.c); openEditor(node, ''); return; }
    send(node.id, 'dblclick', r);
  });
  node.tbody.addEventListener('contextmenu', (e) => {
    if (!node.p.popup) return;
    const tr = e.target.closest('tr');
    if (!tr) return;
    e.preventDefault();
    const td = e.target.closest('td');
    if (td && td.dataset.c !== undefined) { node.col = Number(td.dataset.c); markCell(node); }
    const f = ((node.p.cols || [])[node.col] || {}).f || '';
    send(node.id, 'contextmenu', tr.dataset.r, { x: e.clientX, y: e.clientY, f });
  });
  node.el.addEventListener('keydown', (e) => keydown(node, e));
  columnMoves(node);
}

// A title dragged onto another goes before it (onto the empty end of the row: last); a border dragged
// gives the column its width; the title row's right click lists every column to show or hide.
function columnMoves(node) {
  node.thead.addEventListener('dragstart', (e) => {
    const th = e.target.closest('th');
    if (!th || !th.dataset.f) return;
    node.dragging = th.dataset.f;
    e.dataTransfer.effectAllowed = 'move';
    e.dataTransfer.setData('text/plain', th.dataset.f);
  });
  node.thead.addEventListener('dragover', (e) => {
    if (!node.dragging) return;
    e.preventDefault();
    for (const x of node.thead.querySelectorAll('th.orv-drop')) x.classList.remove('orv-drop');
    const th = e.target.closest('th');
    if (th && th.dataset.f) th.classList.add('orv-drop');
  });
  node.thead.addEventListener('drop', (e) => {
    if (!node.dragging) return;
    e.preventDefault();
    const from = node.dragging;
    node.dragging = null;
    for (const x of node.thead.querySelectorAll('th.orv-drop')) x.classList.remove('orv-drop');
    const th = e.target.closest('th');
    const before = th && th.dataset.f ? th.dataset.f : '';
    if (before !== from) send(node.id, 'colmove', from, { before });
  });
  node.thead.addEventListener('dragend', () => { node.dragging = null; });
  node.thead.addEventListener('mousedown', (e) => {
    if (!e.target.classList.contains('orv-grid-resize')) return;
    e.preventDefault();
    e.stopPropagation();
    const th = e.target.closest('th');
    const startX = e.clientX;
    const startW = th.getBoundingClientRect().width;
    const move = (ev) => { th.style.width = `${Math.max(20, Math.round(startW + ev.clientX - startX))}px`; };
    const up = (ev) => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      node.resized = true;
      setTimeout(() => { node.resized = false; }, 0);
      const w = Math.max(20, Math.round(startW + ev.clientX - startX));
      if (w !== Math.round(startW)) send(node.id, 'colwidth', th.dataset.f, { w: String(w) });
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  });
  node.thead.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    chooser(node, e.clientX, e.clientY);
  });
}

function chooser(node, x, y) {
  const { el } = window.orv;
  document.querySelectorAll('.orv-grid-cols').forEach((m) => m.remove());
  const box = el('div', 'orv-grid-cols', document.body);
  box.style.left = `${x}px`;
  box.style.top = `${y}px`;
  const all = [...(node.p.cols || []).map((c) => ({ f: c.f, t: c.t, on: true })),
    ...(node.p.hid || []).map((c) => ({ f: c.f, t: c.t, on: false }))];
  for (const c of all) {
    const label = el('label', '', box);
    const check = el('input', '', label);
    check.type = 'checkbox';
    check.checked = c.on;
    el('span', '', label).textContent = ` ${c.t || c.f}`;
    check.addEventListener('change', () => {
      box.remove();
      send(node.id, 'colvisible', c.f, { on: check.checked ? 'true' : 'false' });
    });
  }
  const close = (e) => {
    if (box.contains(e.target)) return;
    box.remove();
    document.removeEventListener('mousedown', close, true);
  };
  document.addEventListener('mousedown', close, true);
}

function currentRow(node) { return node.tbody.querySelector('tr.orv-cur'); }

function keydown(node, e) {
  if (node.editor) return;  // the editor has its own keys
  const tr = currentRow(node);
  const r = tr ? tr.dataset.r : '0';
  const cols = node.p.cols || [];
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    send(node.id, 'key', e.key === 'ArrowDown' ? '40' : '38', { r });
  } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
    e.preventDefault();
    node.col = Math.max(0, Math.min(cols.length - 1, node.col + (e.key === 'ArrowRight' ? 1 : -1)));
    markCell(node);
  } else if (e.key === 'Enter') {
    e.preventDefault();
    send(node.id, 'key', '13', { r });
  } else if (e.key === 'Escape') {
    send(node.id, 'key', '27', { r });
  } else if (e.key in PASS_KEYS) {
    e.preventDefault();
    const f = cols[node.col] ? cols[node.col].f : '';
    send(node.id, 'key', String(PASS_KEYS[e.key]), { r, f, shift: e.shiftKey, ctrl: e.ctrlKey });
  } else if (e.key === 'a' && e.ctrlKey && node.p.multi) {
    e.preventDefault();
    send(node.id, 'selectall');
  } else if (node.p.editable && startsEditing(e) && cols[node.col] && cols[node.col].e) {
    e.preventDefault();
    // A key a number cell does not take opens no editor.
    const col = cols[node.col];
    if (col.chars && !window.orv.holds(col.chars, '', e.key, () => e.key)) return;
    openEditor(node, e.key);
  }
}

function openEditor(node, typed) {
  const { el } = window.orv;
  const tr = currentRow(node);
  const col = (node.p.cols || [])[node.col];
  if (!tr || !col || !col.e) return;
  const td = tr.querySelector(`td[data-c="${node.col}"]`);
  if (!td) return;
  const old = td.textContent;
  td.textContent = '';
  let input;
  if (col.e === 'combo') {
    input = el('select', '', td);
    el('option', '', input).value = '';
    for (const item of col.items || []) { const o = el('option', '', input); o.value = item; o.textContent = item; }
    input.value = old;
  } else {
    input = el('input', '', td);
    input.type = 'text';
    input.value = typed || old;
    if (col.e === 'number') input.inputMode = 'decimal';
    if (col.max) input.maxLength = col.max;
    // A number cell takes only what its field holds, as a number box does.
    if (col.chars) {
      input.addEventListener('beforeinput', (e) => {
        const added = e.data != null ? e.data : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
        if (added) window.orv.takesChars(col.chars, input, e, added);
      });
    }
    if (col.e === 'date' && window.Inputmask) {
      window.Inputmask({ mask: '99/99/9999', placeholder: '_', showMaskOnHover: false }).mask(input);
      if (typed) input.inputmask.setValue(typed);
    }
  }
  node.editor = { input, td, old, r: tr.dataset.r, f: col.f };
  // The key that opened the editor is its text, not a selection to type over.
  if (typed) input.dataset.typed = '1';
  input.focus();
  if (!typed && input.select) input.select();
  // A page that goes (a reload, a close) with the editor open sends what it holds, as its Enter would.
  const leave = () => commit();
  window.addEventListener('pagehide', leave);
  const commit = (after) => {
    const ed = node.editor;
    if (!ed) return;
    node.editor = null;
    window.removeEventListener('pagehide', leave);
    const value = ed.input.value === '__/__/____' ? '' : ed.input.value;
    node.el.focus();
    if (value !== ed.old) send(node.id, 'edit', value, { r: ed.r, f: ed.f });
    else ed.td.textContent = ed.old;
    if (after) after();
    if (node.stale) { node.stale = false; update(node, node.p); }
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      e.stopPropagation();
      commit(() => {
        if (e.key === 'Tab') { node.col = Math.min((node.p.cols || []).length - 1, node.col + 1); markCell(node); }
      });
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      const ed = node.editor;
      node.editor = null;
      window.removeEventListener('pagehide', leave);
      ed.td.textContent = ed.old;
      node.el.focus();
      if (node.stale) { node.stale = false; update(node, node.p); }
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      e.stopPropagation();
      const r = node.editor.r;
      commit(() => send(node.id, 'key', e.key === 'ArrowDown' ? '40' : '38', { r }));
    }
  });
  input.addEventListener('blur', () => commit());
}

function markCell(node) {
  for (const td of node.tbody.querySelectorAll('td.orv-cell')) td.classList.remove('orv-cell');
  const tr = currentRow(node);
  const td = tr && tr.querySelector(`td[data-c="${node.col}"]`);
  if (td) td.classList.add('orv-cell');
}

// A grid whose page size follows its height reports the height its container gives it, once the
// resizing has settled; a hidden grid (height 0) and an unchanged height report nothing.
function reportHeight(node) {
  const h = Math.round(node.el.getBoundingClientRect().height);
  if (h <= 0 || h === node.sentHeight || !node.el.isConnected || node.p.disabled) return;
  node.sentHeight = h;
  send(node.id, 'resize', String(h));
}

function watchHeight(node) {
  if (node.sizes || typeof ResizeObserver === 'undefined') return;
  let timer = null;
  node.sizes = new ResizeObserver(() => {
    clearTimeout(timer);
    timer = setTimeout(() => reportHeight(node), 150);
  });
  node.sizes.observe(node.el);
}

function destroy(node) {
  if (node.sizes) node.sizes.disconnect();
}

// One row drawn over what the row showed before; a row of another shape (a check column shown or hidden)
// gets its cells anew.
function drawRow(tr, row, cols, multi) {
  const { el } = window.orv;
  const cells = row.c || [];
  const shape = `${multi ? 1 : 0}:${cells.length}`;
  if (tr.dataset.shape !== shape) {
    tr.dataset.shape = shape;
    tr.textContent = '';
    if (multi) {
      const box = el('input', '', el('td', 'orv-check', tr));
      box.type = 'checkbox';
      box.tabIndex = -1;
    }
    cells.forEach((c, i) => { el('td', '', tr).dataset.c = String(i); });
  }
  tr.dataset.r = String(row.r);
  tr.classList.toggle('orv-cur', !!row.cur);
  tr.classList.toggle('orv-sel', !!row.sel);
  if (row.hint) tr.title = row.hint; else tr.removeAttribute('title');
  tr.style.backgroundColor = row.bg || '';
  tr.style.color = row.fg || '';
  if (multi) tr.cells[0].firstElementChild.checked = !!row.sel;
  cells.forEach((c, i) => {
    const td = tr.cells[multi ? i + 1 : i];
    const col = cols[i] || {};
    td.className = '';
    td.style.textAlign = col.a || 'left';
    const colored = c !== null && typeof c === 'object';
    td.style.backgroundColor = (colored && c.bg) || '';
    td.style.color = (colored && c.fg) || '';
    const v = cellValue(c);
    if (col.img) {
      const img = td.childNodes.length === 1 && td.firstChild.tagName === 'IMG' ? td.firstChild : null;
      if (!v) td.textContent = '';
      else if (img) { if (img.getAttribute('src') !== v) img.src = v; }
      else { td.textContent = ''; const novo = el('img', 'orv-cellimg', td); novo.src = v; novo.alt = ''; }
    } else if (td.firstElementChild || td.textContent !== String(v ?? '')) {
      td.textContent = v ?? '';
    }
  });
}

function update(node, p, old) {
  const { el } = window.orv;
  const cols = p.cols || [];
  if (p.resize) watchHeight(node);
  // The server takes no events of a disabled grid: a height it missed meanwhile goes once it is enabled.
  if (p.resize && old && old.disabled && !p.disabled) setTimeout(() => reportHeight(node), 0);
  if (node.col >= cols.length) node.col = Math.max(0, cols.length - 1);
  const head = JSON.stringify([cols, p.sort, p.asc, p.multi, p.hid]);
  if (head !== node.headKey) {
    node.headKey = head;
    node.thead.innerHTML = '';
    const tr = el('tr', '', node.thead);
    if (p.multi) el('th', 'orv-check', tr);
    for (const c of cols) {
      const th = el('th', c.s ? 'orv-sortable' : '', tr);
      th.dataset.f = c.f;
      th.textContent = c.t;
      th.draggable = true;
      el('span', 'orv-grid-resize', th);
      th.style.textAlign = c.a;
      if (c.w) th.style.width = `${c.w}px`;
      if (p.sort === c.f) th.classList.add(p.asc ? 'orv-asc' : 'orv-desc');
    }
    // The columns without a width of their own share what the others leave, but never below the widest
    // of their captions: a grid of many columns then scrolls sideways instead of squeezing each to a letter.
    let fixas = p.multi ? 24 : 0;
    let livres = 0;
    let letras = 4;
    for (const c of cols) {
      if (c.w) fixas += c.w;
      else { livres += 1; letras = Math.max(letras, (c.t || '').trim().length); }
    }
    node.table.style.minWidth = livres ? `calc(${fixas}px + ${livres} * max(60px, calc(${letras}ch + 24px)))` : '';
  }
  // An open editor keeps its cell; the rows are drawn again once it closes.
  if (node.editor) { node.stale = true; return; }
  // The rows on the page are kept and given their new contents: a press on a row whose release comes
  // after an update (the answer to the first click of a double click) would lose its click and its
  // double click, the browser firing neither when the pressed element is gone.
  const rows = p.rows || [];
  while (node.tbody.rows.length > rows.length) node.tbody.lastElementChild.remove();
  rows.forEach((row, i) => drawRow(node.tbody.rows[i] || el('tr', '', node.tbody), row, cols, p.multi));
  markCell(node);
  const cur = currentRow(node);
  if (cur && document.activeElement === node.el) cur.scrollIntoView({ block: 'nearest' });
  const total = p.total || 0;
  const pages = Math.max(1, Math.ceil(total / (p.size || 1)));
  const page = p.page || 0;
  for (const b of [node.first, node.prev, node.pageText, node.next, node.last]) b.style.display = p.paged ? '' : 'none';
  node.first.disabled = node.prev.disabled = page <= 0;
  node.next.disabled = node.last.disabled = page >= pages - 1;
  node.pageText.textContent = `Página ${page + 1} de ${pages}`;
  const firstRow = total ? (p.paged ? page * p.size + 1 : 1) : 0;
  const lastRow = p.paged ? Math.min(total, (page + 1) * p.size) : total;
  node.info.textContent = total ? `Exibindo ${firstRow} - ${lastRow} de ${total}` : 'Nenhum registro';
  if (p.nsel) node.info.textContent += ` (${p.nsel} selecionados)`;
}

ext.kinds.grid = { make, update, destroy };

// The data grid: draws the page of rows the server sends and sends back clicks, keys, sorts, page moves
// and typed cells. The server keeps the rows, the order, the current record and the selection.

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
`;
document.head.appendChild(style);

const PASS_KEYS = { F2: 113, F3: 114, F4: 115, F7: 118, F8: 119, Insert: 45, Delete: 46 };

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
    if (!th || !th.dataset.f) return;
    const col = node.p.cols.find((c) => c.f === th.dataset.f);
    if (col && col.s) send(node.id, 'sort', col.f);
  });
  node.tbody.addEventListener('click', (e) => {
    const td = e.target.closest('td');
    const tr = e.target.closest('tr');
    if (!tr || node.editor) return;
    if (td && td.dataset.c !== undefined) node.col = Number(td.dataset.c);
    const check = !!(td && td.classList.contains('orv-check'));
    node.el.focus();
    send(node.id, 'rowclick', tr.dataset.r, { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey, check });
  });
  node.tbody.addEventListener('dblclick', (e) => {
    const tr = e.target.closest('tr');
    if (!tr) return;
    const td = e.target.closest('td');
    if (node.p.editable && td && td.dataset.c !== undefined) { node.col = Number(td.dataset.c); openEditor(node, ''); return; }
    send(node.id, 'dblclick', tr.dataset.r);
  });
  node.tbody.addEventListener('contextmenu', (e) => {
    if (!node.p.popup) return;
    const tr = e.target.closest('tr');
    if (!tr) return;
    e.preventDefault();
    send(node.id, 'contextmenu', tr.dataset.r, { x: e.clientX, y: e.clientY });
  });
  node.el.addEventListener('keydown', (e) => keydown(node, e));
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
    send(node.id, 'key', String(PASS_KEYS[e.key]), { r, shift: e.shiftKey, ctrl: e.ctrlKey });
  } else if (e.key === 'a' && e.ctrlKey && node.p.multi) {
    e.preventDefault();
    send(node.id, 'selectall');
  } else if (node.p.editable && startsEditing(e) && cols[node.col] && cols[node.col].e) {
    e.preventDefault();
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
    if (col.e === 'date' && window.Inputmask) {
      window.Inputmask({ mask: '99/99/9999', placeholder: '_', showMaskOnHover: false }).mask(input);
      if (typed) input.inputmask.setValue(typed);
    }
  }
  node.editor = { input, td, old, r: tr.dataset.r, f: col.f };
  input.focus();
  if (!typed && input.select) input.select();
  const commit = (after) => {
    const ed = node.editor;
    if (!ed) return;
    node.editor = null;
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

function update(node, p, old) {
  const { el } = window.orv;
  const cols = p.cols || [];
  if (node.col >= cols.length) node.col = Math.max(0, cols.length - 1);
  const head = JSON.stringify([cols, p.sort, p.asc, p.multi]);
  if (head !== node.headKey) {
    node.headKey = head;
    node.thead.innerHTML = '';
    const tr = el('tr', '', node.thead);
    if (p.multi) el('th', 'orv-check', tr);
    for (const c of cols) {
      const th = el('th', c.s ? 'orv-sortable' : '', tr);
      th.dataset.f = c.f;
      th.textContent = c.t;
      th.style.textAlign = c.a;
      if (c.w) th.style.width = `${c.w}px`;
      if (p.sort === c.f) th.classList.add(p.asc ? 'orv-asc' : 'orv-desc');
    }
  }
  // An open editor keeps its cell; the rows are drawn again once it closes.
  if (node.editor) { node.stale = true; return; }
  node.tbody.innerHTML = '';
  for (const row of p.rows || []) {
    const tr = el('tr', '', node.tbody);
    tr.dataset.r = String(row.r);
    if (row.cur) tr.classList.add('orv-cur');
    if (row.sel) tr.classList.add('orv-sel');
    if (row.hint) tr.title = row.hint;
    if (row.bg) tr.style.backgroundColor = row.bg;
    if (row.fg) tr.style.color = row.fg;
    if (p.multi) {
      const td = el('td', 'orv-check', tr);
      const box = el('input', '', td);
      box.type = 'checkbox';
      box.checked = !!row.sel;
      box.tabIndex = -1;
    }
    (row.c || []).forEach((c, i) => {
      const td = el('td', '', tr);
      td.dataset.c = String(i);
      const col = cols[i] || {};
      td.style.textAlign = col.a || 'left';
      if (c !== null && typeof c === 'object') {
        if (c.bg) td.style.backgroundColor = c.bg;
        if (c.fg) td.style.color = c.fg;
      }
      const v = cellValue(c);
      if (col.img) {
        if (v) { const img = el('img', 'orv-cellimg', td); img.src = v; img.alt = ''; }
      } else {
        td.textContent = v;
      }
    });
  }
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

ext.kinds.grid = { make, update };

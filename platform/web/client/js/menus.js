// Menus, menu buttons, trees and toolbars: draw the items the server sends; a chosen item travels as
// "item" with its path ("0.2.1"). Hidden and disabled items are not offered (and the server refuses them).

const ext = window.orvExt || (window.orvExt = { kinds: {}, ops: {} });
const send = (...a) => window.orv.send(...a);

const style = document.createElement('style');
style.textContent = `
.orv-menubar { display: flex; flex-shrink: 0; background: #006060; color: #fff; position: relative; z-index: 50; }
.orv-menubar > .orv-mi { padding: 5px 12px; cursor: pointer; position: relative; }
.orv-mi { white-space: nowrap; user-select: none; }
.orv-mi.orv-off { opacity: .5; cursor: default; }
.orv-checked > .orv-mi-text::before, .orv-ti.orv-checked::before, .orv-button.orv-checked::before { content: '\\2713  '; }
.orv-sub { display: none; position: absolute; background: #fff; color: #222; border: 1px solid #9aa; box-shadow: 0 2px 8px rgba(0,0,0,.25); min-width: 180px; z-index: 60; }
.orv-menubar > .orv-mi > .orv-sub { left: 0; top: 100%; }
.orv-sub .orv-mi { padding: 4px 14px; position: relative; }
.orv-sub .orv-mi:hover { background: #cfe6e6; }
.orv-sub .orv-sub { left: 100%; top: 0; }
.orv-mi:hover > .orv-sub, .orv-mi.orv-open > .orv-sub { display: block; }
.orv-menubar.orv-chosen .orv-mi:hover > .orv-sub { display: none; }
.orv-mi.orv-parent::after { content: ' \\25B8'; }
.orv-menubar > .orv-mi.orv-parent::after { content: ''; }
.orv-sep { border-top: 1px solid #ccc; margin: 3px 0; }
.orv-popup { position: fixed; display: block; }
.orv-menubutton { position: relative; display: inline-block; flex-shrink: 0; align-self: flex-start; }
.orv-menubutton > .orv-sub { left: 0; top: 100%; }
.orv-menubutton.orv-open > .orv-sub { display: block; }
.orv-tree { overflow: auto; min-height: 80px; flex-shrink: 0; background: #fff; border: 1px solid #c8c8c8; }
.orv-tree ul { list-style: none; margin: 0; padding-left: 14px; }
.orv-tree > ul { padding-left: 4px; }
.orv-tree li > .orv-ti { padding: 2px 4px; cursor: pointer; display: block; }
.orv-tree li > .orv-ti:hover { background: #cfe6e6; }
.orv-tree li.orv-folder > .orv-ti::before { content: '\\25B8 '; }
.orv-tree li.orv-folder.orv-open > .orv-ti::before { content: '\\25BE '; }
.orv-tree li.orv-folder:not(.orv-open) > ul { display: none; }
.orv-tree input { width: 100%; box-sizing: border-box; }
.orv-toolbar { display: flex; flex-shrink: 0; gap: 3px; flex-wrap: wrap; }
`;
document.head.appendChild(style);

function closeMenus() {
  document.querySelectorAll('.orv-open').forEach((x) => { if (!x.closest('.orv-tree')) x.classList.remove('orv-open'); });
  document.querySelectorAll('.orv-popup').forEach((x) => { x.style.display = 'none'; });
}
document.addEventListener('click', (e) => { if (!e.target.closest('.orv-menubutton > .orv-button')) closeMenus(); });

// Builds the visible items of one level into `box`.
function items(node, box, list, path) {
  const { el } = window.orv;
  (list || []).forEach((it, i) => {
    if (it.hidden) return;
    const p = path ? `${path}.${i}` : String(i);
    if (it.t === '-') { el('div', 'orv-sep', box); return; }
    const mi = el('div', 'orv-mi', box);
    mi.dataset.path = p;
    el('span', 'orv-mi-text', mi).textContent = it.t;
    if (it.disabled) mi.classList.add('orv-off');
    if (it.checked) mi.classList.add('orv-checked');
    const visible = (it.items || []).filter((c) => !c.hidden);
    if (visible.length) {
      mi.classList.add('orv-parent');
      items(node, el('div', 'orv-sub', mi), it.items, p);
    }
  });
}

function choose(node, e) {
  const mi = e.target.closest('.orv-mi');
  if (!mi || mi.classList.contains('orv-off') || mi.classList.contains('orv-parent')) return;
  e.stopPropagation();
  closeMenus();
  // A chosen entry closes its menu even with the pointer still over it, until the pointer is back on the bar.
  if (node.k === 'menubar') node.el.classList.add('orv-chosen');
  send(node.id, 'item', mi.dataset.path);
}

function treeItems(node, ul, list, path) {
  const { el } = window.orv;
  (list || []).forEach((it, i) => {
    if (it.hidden || it.t === '-') return;
    const p = path ? `${path}.${i}` : String(i);
    const li = el('li', '', ul);
    const t = el('span', 'orv-ti', li);
    t.textContent = it.t;
    t.dataset.path = p;
    if (it.disabled) t.classList.add('orv-off');
    if (it.checked) t.classList.add('orv-checked');
    if ((it.items || []).some((c) => !c.hidden)) {
      li.classList.add('orv-folder');
      if (node.open.has(p)) li.classList.add('orv-open');
      treeItems(node, el('ul', '', li), it.items, p);
    }
  });
}

function filterTree(node) {
  const q = (node.search.value || '').trim().toLowerCase();
  for (const li of node.el.querySelectorAll('li')) {
    const text = li.textContent.toLowerCase();
    li.style.display = !q || text.includes(q) ? '' : 'none';
    if (q && li.classList.contains('orv-folder')) li.classList.add('orv-open');
  }
}

ext.kinds.menubar = {
  make(node) {
    node.el = window.orv.el('div', 'orv-menubar');
    node.el.addEventListener('click', (e) => choose(node, e));
    node.el.addEventListener('mouseover', (e) => {
      if (e.target.closest('.orv-mi')?.parentElement === node.el) node.el.classList.remove('orv-chosen');
    });
  },
  update(node, p) { node.el.innerHTML = ''; items(node, node.el, p.items, ''); },
};

ext.kinds.popup = {
  make(node) {
    node.el = window.orv.el('div', 'orv-sub orv-popup');
    node.el.style.display = 'none';
    node.el.addEventListener('click', (e) => choose(node, e));
  },
  update(node, p) {
    const shown = node.el.style.display;
    node.el.innerHTML = '';
    items(node, node.el, p.items, '');
    node.el.style.display = shown === 'block' ? 'block' : 'none';
  },
};

ext.ops.popup = (op) => {
  const node = window.orv.node(op.id);
  if (!node) return;
  closeMenus();
  document.body.appendChild(node.el);
  node.el.style.left = `${op.x}px`;
  node.el.style.top = `${op.y}px`;
  node.el.style.zIndex = String(window.orv.zIndex() + 1000);
  node.el.style.display = 'block';
};

ext.kinds.menubutton = {
  make(node) {
    const { el } = window.orv;
    node.el = el('div', 'orv-menubutton');
    node.button = el('button', 'orv-button', node.el);
    node.button.type = 'button';
    node.sub = el('div', 'orv-sub', node.el);
    node.button.addEventListener('click', () => {
      const open = !node.el.classList.contains('orv-open');
      closeMenus();
      if (open) node.el.classList.add('orv-open');
    });
    node.sub.addEventListener('click', (e) => choose(node, e));
  },
  update(node, p) {
    node.button.textContent = p.text || '';
    node.button.disabled = !!p.disabled;
    node.sub.innerHTML = '';
    items(node, node.sub, p.items, '');
  },
};

ext.kinds.tree = {
  make(node) {
    const { el } = window.orv;
    node.el = el('div', 'orv-tree');
    node.open = new Set();
    node.search = el('input', 'orv-input', node.el);
    node.search.placeholder = 'Pesquisar';
    node.search.addEventListener('input', () => filterTree(node));
    node.ul = el('ul', '', node.el);
    node.el.addEventListener('click', (e) => {
      const t = e.target.closest('.orv-ti');
      if (!t || t.classList.contains('orv-off')) return;
      const li = t.parentElement;
      if (li.classList.contains('orv-folder')) {
        li.classList.toggle('orv-open');
        if (li.classList.contains('orv-open')) node.open.add(t.dataset.path); else node.open.delete(t.dataset.path);
        return;
      }
      send(node.id, 'item', t.dataset.path);
    });
  },
  update(node, p) {
    node.search.style.display = p.filter ? '' : 'none';
    node.ul.innerHTML = '';
    treeItems(node, node.ul, p.items, '');
    if (p.filter) filterTree(node);
  },
};

ext.kinds.toolbar = {
  make(node) {
    node.el = window.orv.el('div', 'orv-toolbar');
    node.el.addEventListener('click', (e) => {
      const b = e.target.closest('button');
      if (b && !b.disabled) send(node.id, 'item', b.dataset.path);
    });
  },
  update(node, p) {
    const { el } = window.orv;
    node.el.innerHTML = '';
    (p.items || []).forEach((it, i) => {
      if (it.hidden || it.t === '-') return;
      const b = el('button', 'orv-button', node.el);
      b.type = 'button';
      b.textContent = it.t;
      b.dataset.path = String(i);
      b.disabled = !!it.disabled || !!p.disabled;
      if (it.checked) b.classList.add('orv-checked');
    });
  },
};

// The camera control: the browser's camera live (video only), a hidden drawing area of the same size and
// "Tirar foto", which draws the current picture there, shows it in place of the video and sends the JPEG's
// Base64 text as "saveimg". The button works only while the video plays; the camera is released when the
// control goes away.

const ext = window.orvExt || (window.orvExt = { kinds: {}, ops: {} });

const style = document.createElement('style');
style.textContent = `
.orv-webcam { display: flex; flex-direction: column; align-items: center; gap: 6px; flex-shrink: 0; }
.orv-webcam video, .orv-webcam img { background: #000; display: block; }
`;
document.head.appendChild(style);

function playing(node) {
  const v = node.video;
  return !!node.stream && node.stream.active && !v.paused && !v.ended && v.readyState >= 2 && v.videoWidth > 0;
}

function refresh(node) {
  node.button.disabled = !!node.p.disabled || node.taken || !playing(node);
}

function stop(node) {
  if (node.stream) node.stream.getTracks().forEach((t) => t.stop());
  node.stream = null;
  node.video.srcObject = null;
}

function fail(node, err) {
  console.error('Câmera:', err);
  if (node.gone) return;
  refresh(node);
  window.orv.send(node.id, 'camerror', (err && err.name) || 'Error');
}

function open(node) {
  const media = navigator.mediaDevices;
  if (!media || !media.getUserMedia) { fail(node, new Error('getUserMedia ausente')); return; }
  const { pw, ph } = node.p;
  media.getUserMedia({ video: { width: pw, height: ph }, audio: false }).then((stream) => {
    if (node.gone) { stream.getTracks().forEach((t) => t.stop()); return; }
    node.stream = stream;
    stream.getTracks().forEach((t) => t.addEventListener('ended', () => refresh(node)));
    node.video.srcObject = stream;
    node.video.play().catch((err) => fail(node, err));
  }, (err) => fail(node, err));
}

function snap(node) {
  if (!playing(node) || node.taken) return;
  const { pw, ph } = node.p;
  node.canvas.getContext('2d').drawImage(node.video, 0, 0, pw, ph);
  const url = node.canvas.toDataURL('image/jpeg');
  node.still.src = url;
  node.video.hidden = true;
  node.still.hidden = false;
  node.taken = true;
  refresh(node);
  window.orv.send(node.id, 'saveimg', '', { img: url.slice(url.indexOf(',') + 1) });
}

ext.kinds.webcam = {
  make(node) {
    const { el } = window.orv;
    node.el = el('div', 'orv-webcam');
    node.video = el('video', '', node.el);
    node.video.autoplay = true;
    node.video.muted = true;
    node.video.playsInline = true;
    node.still = el('img', '', node.el);
    node.still.hidden = true;
    node.still.alt = '';
    node.canvas = el('canvas', '', node.el);
    node.canvas.hidden = true;
    node.button = el('button', 'orv-button', node.el);
    node.button.type = 'button';
    node.button.disabled = true;
    for (const ev of ['playing', 'pause', 'ended', 'emptied']) node.video.addEventListener(ev, () => refresh(node));
    node.button.addEventListener('click', () => snap(node));
    node.opened = false;
  },
  update(node, p, old) {
    for (const e of [node.video, node.still, node.canvas]) { e.width = p.pw; e.height = p.ph; }
    node.video.textContent = p.fallback || '';
    node.button.textContent = p.text || '';
    if ((p.resume || 0) !== ((old && old.resume) || 0)) {
      node.taken = false;
      node.video.hidden = false;
      node.still.hidden = true;
    }
    refresh(node);
    if (!node.opened) { node.opened = true; open(node); }
  },
  destroy(node) {
    node.gone = true;
    stop(node);
  },
};

// The camera dialog in headless Chromium with its fake camera: "Tirar foto" works once the video plays,
// leaves a 320 x 240 "webcam.jpg" and closes with OK; a second capture replaces it; a refused camera shows
// the message, keeps the button off, and Cancel leaves no file.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser({
  args: ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream'],
});
const { test, finish } = runner();
let server = null;

async function resultado(page, texto) {
  await page.locator('.orv-label', { hasText: texto }).waitFor();
}

// Waits until "Tirar foto" can be pressed (the fake camera's video is playing), then presses it.
async function tiraFoto(page) {
  const janela = page.locator('.orv-window', { hasText: 'Capturar imagem usando WebCam' });
  await janela.locator('.orv-webcam video').waitFor();
  await page.waitForFunction(() => {
    const b = document.querySelector('.orv-webcam button');
    return b && !b.disabled;
  });
  const botao = janela.getByRole('button', { name: 'Tirar foto', exact: true });
  await botao.click();
  await janela.waitFor({ state: 'detached' });
}

try {
  server = await startServer(process.env.ORV_E2E_SERVER);

  await test('a picture taken is a 320 x 240 webcam.jpg and the dialog answers OK, again for a second one', async () => {
    const context = await browser.newContext();
    // Keeps the camera's tracks to see that the closed dialog stopped them.
    await context.addInitScript(() => {
      const media = navigator.mediaDevices;
      const original = media.getUserMedia.bind(media);
      window.pistas = [];
      media.getUserMedia = async (c) => {
        window.pistas.push(JSON.stringify(c));
        const stream = await original(c);
        window.pistas.push(...stream.getTracks());
        return stream;
      };
    });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Foto', exact: true }).click();
    const video = page.locator('.orv-webcam video');
    await video.waitFor();
    assert.equal(await video.evaluate((v) => [v.width, v.height, v.muted].join(' ')), '320 240 true');
    assert.equal(await video.textContent(), 'Vídeo não disponível.');
    await tiraFoto(page);
    await resultado(page, '1: 1 320x240');
    await page.getByRole('button', { name: 'Foto', exact: true }).click();
    await tiraFoto(page);
    await resultado(page, '2: 1 320x240');
    // Video only, and the closed dialogs released the camera.
    assert.deepEqual(await page.evaluate(() => window.pistas.map((t) => (typeof t === 'string' ? t : `${t.kind} ${t.readyState}`))),
      Array(2).fill(['{"video":{"width":320,"height":240},"audio":false}', 'video ended']).flat());
    await context.close();
  });

  await test('a refused camera shows its message, offers no picture, and Cancel leaves no file', async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => {
      navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
    });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    const erros = [];
    page.on('console', (m) => { if (m.type() === 'error') erros.push(m.text()); });
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Foto', exact: true }).click();
    const caixa = page.locator('.orv-window', { hasText: 'Não foi possível acessar a câmera.' });
    await caixa.waitFor();
    await caixa.getByRole('button', { name: 'OK', exact: true }).click();
    await caixa.waitFor({ state: 'detached' });
    assert.ok(erros.some((e) => e.includes('Permission denied')), `console: ${erros.join(' | ')}`);
    const janela = page.locator('.orv-window', { hasText: 'Capturar imagem usando WebCam' });
    assert.equal(await janela.getByRole('button', { name: 'Tirar foto', exact: true }).isDisabled(), true);
    await janela.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await resultado(page, '1: 2 sem arquivo');
    await context.close();
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

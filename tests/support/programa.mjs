// The real program on databases `orvalune init` makes in a scratch folder: the settings pointed at a free
// port, the launcher's addresses made before serving (the embedded databases belong to one process at a
// time), then `orvalune serve` until `stop()`.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer } from './browser.mjs';

export function freePort() {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Resolves with `urls` (user code -> launch address), `work` (the scratch folder) and `stop()`, which also
// removes the folder. `prepare`, when given, is called with the settings file's folder before the launch
// addresses are made (files to put beside the settings).
export async function startProgram(program, { users = ['1'], prefix = 'orv-programa-', prepare } = {}) {
  const work = mkdtempSync(path.join(tmpdir(), prefix));
  const config = path.join(work, 'data', 'orvalune.ini');
  const env = { ...process.env, ORVALUNE_CONFIG: config };
  const urls = {};
  let server;
  try {
    execFileSync(program, ['init', '--if-missing'], { env, cwd: work });
    const port = await freePort();
    writeFileSync(config, readFileSync(config, 'utf8').replace(/endereco=.*/, `endereco=127.0.0.1:${port}`));
    if (prepare) prepare(path.dirname(config));
    for (const u of users) {
      urls[u] = execFileSync(program, ['launch-url', '--user', u], { env, cwd: work }).toString().trim();
    }
    server = await startServer(program, ['serve'], {
      env, cwd: work, ready: /atendendo em (?:https?:\/\/)?[^\s:]+:(\d+)/, stopSignal: 'SIGTERM',
    });
  } catch (e) {
    // A program that cannot start leaves no scratch folder behind.
    rmSync(work, { recursive: true, force: true });
    throw e;
  }
  return {
    urls,
    work,
    async stop() {
      await server.stop();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

// Enters the administrator's session of the demo databases at `url`: the hospital picked in the unit
// chooser, then the menu bar.
export async function entraNoHospital(page, url) {
  await page.goto(url);
  const chooser = page.locator('.orv-overlay.orv-modal .orv-window');
  await chooser.getByText('HOSPITAL MUNICIPAL SÃO JOSÉ', { exact: true }).click();
  await chooser.getByRole('button', { name: 'Ok', exact: true }).click();
  await page.locator('.orv-overlay').waitFor({ state: 'detached' });
  await page.locator('.orv-menubar').getByText('01. Cadastros', { exact: true }).waitFor();
}

// Hovers the menu path and clicks its last entry; then the pointer leaves the menu, unless `afasta` is false.
export async function escolheNoMenu(page, caminho, { afasta = true } = {}) {
  const bar = page.locator('.orv-menubar');
  await bar.getByText(caminho[0], { exact: true }).hover();
  for (const passo of caminho.slice(1, -1)) await bar.getByText(passo, { exact: true }).hover();
  await bar.getByText(caminho.at(-1), { exact: true }).click();
  if (afasta) await page.mouse.move(1, 700);
}

// A page of `browser` in a context of its own (1366 x 768 unless `viewport` says otherwise; the other
// options as newContext takes them), 20 s to wait for anything, entered in the hospital at `url`;
// `antes(page)` runs before it goes there.
export async function paginaNoHospital(browser, url, opcoes = {}) {
  const { viewport = { width: 1366, height: 768 }, antes, ...contexto } = opcoes;
  const context = await browser.newContext({ viewport, ...contexto });
  const page = await context.newPage();
  page.setDefaultTimeout(20000);
  if (antes) antes(page);
  await entraNoHospital(page, url);
  return page;
}

// The working area's open tab.
export const abaAtiva = (page) => page.locator('.orv-area-trabalho > .orv-pagebody > .orv-page.orv-active');

// The insurer summary ("04.01") opened and searched: its tab and the row of a demo patient's account of one
// kind (by default the demo insurer patient's attendance sheet).
export async function pesquisaResumoConvenio(page, paciente = 'HELENA CASTRO MOREIRA', tipo = 'FA') {
  await escolheNoMenu(page, ['04. Convênios', '04.01. Lançar Conta']);
  await page.locator('.orv-tab.orv-active', { hasText: 'Ovl. Convênios' }).waitFor();
  const resumo = abaAtiva(page);
  await resumo.getByRole('button', { name: 'Pesquisa', exact: true }).click();
  const linha = resumo.locator('.orv-grid tbody tr', { hasText: paciente }).filter({ hasText: tipo });
  return { resumo, linha };
}

// Waits until the start page's card `titulo` ("Convênios", "Ambulatorial - SUS") reads `padrao`, its lines
// joined by single spaces, and gives that text; on a timeout the card's text is in the error.
export async function esperaCartao(page, titulo, padrao) {
  const cartao = ({ titulo, fonte, marcas }) => {
    const card = [...document.querySelectorAll('.orv-dashboard .card')].find((c) => c.innerText.includes(titulo));
    const texto = card ? card.innerText.replace(/\s+/g, ' ').trim() : '';
    return fonte === undefined ? texto : new RegExp(fonte, marcas).test(texto);
  };
  try {
    await page.waitForFunction(cartao, { titulo, fonte: padrao.source, marcas: padrao.flags });
    return await page.evaluate(cartao, { titulo });
  } catch {
    throw new Error(`o cartão "${titulo}" mostra "${await page.evaluate(cartao, { titulo })}", esperado ${padrao}`);
  }
}

// The patient record's national health card button in headless Chromium: a new patient, "CNS" opens
// the lookup, a CPF lists three persons from the loopback fake, the second one is imported and the
// record shows his name, preferred card and mobile phone.
import { spawn } from 'node:child_process';
import { launchBrowser, runner } from '../../support/browser.mjs';

function startServer() {
  return new Promise((resolve, reject) => {
    const proc = spawn(process.env.ORV_E2E_SERVER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/PORT (\d+)/);
      if (m) resolve({ proc, url: `http://127.0.0.1:${m[1]}/` });
    });
    proc.on('exit', (code) => reject(new Error(`servidor saiu com ${code}`)));
  });
}

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
const valores = (page, esperados) =>
  page.waitForFunction(
    (lista) => lista.every((v) => [...document.querySelectorAll('.orv-window input')].some((i) => i.value === v)),
    esperados,
  );

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer();
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(`${server.url}?user=teste`);

  await test('the record imports the second person the card lookup lists', async () => {
    await page.getByRole('button', { name: 'Pacientes', exact: true }).click();
    const cadastro = janela(page);
    await cadastro.getByText('.: Cadastro de Pacientes').waitFor();
    await cadastro.getByRole('button', { name: 'CNS', exact: true }).click();

    const consulta = janela(page);
    await consulta.getByText('Informe ao menos um filtro e clique em "Pesquisar"').waitFor();
    await consulta.getByLabel('CPF', { exact: true }).click();
    await page.keyboard.type('12345678901');
    await consulta.getByRole('button', { name: 'Pesquisar', exact: true }).click();
    await consulta.getByText('1/3', { exact: true }).waitFor();
    await consulta.locator('.orv-grid tbody tr').nth(1).getByText('JOSE DA SILVA').click();
    await consulta.getByRole('button', { name: 'Importar', exact: true }).click();
    await page.getByText('Informe ao menos um filtro e clique em "Pesquisar"').waitFor({ state: 'detached' });

    // The record's own checks of the imported CPF and card may speak first.
    const aviso = page.locator('.orv-overlay .orv-window', { hasText: 'inválido' });
    await aviso.first().waitFor();
    for (let i = 0; i < 4 && (await aviso.count()) > 0; i++) {
      await aviso.last().getByRole('button', { name: 'OK', exact: true }).dispatchEvent('click');
      await page.waitForTimeout(300);
    }
    await valores(page, ['JOSE DA SILVA', '700000000000002', '(11)98765-4321']);
  });
} finally {
  await browser.close();
  if (server) server.proc.stdin.end();
}
process.exit(finish());

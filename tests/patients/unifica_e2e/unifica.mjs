// The patient merge in headless Chromium: the search finds the CARLOS, a click marks the record to delete
// and a Ctrl+click the one to keep; "Unificar Cadastros" opens the merge, Escape leaves it with nothing
// changed, "Confirmar" and "Sim" merge; the list then shows the kept patient alone.
import assert from 'node:assert/strict';
import { launchBrowser, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const pesquisa = page.locator('.orv-window', { hasText: 'Localizando Pacientes' });
  const unifica = page.locator('.orv-window', { hasText: 'Unificando Pacientes Duplicados' });
  const linhas = pesquisa.locator('.orv-grid tbody tr');
  const linha = (nome) => linhas.filter({ has: page.getByText(nome, { exact: true }) });
  const nomes = () => linhas.evaluateAll((tr) => tr.map((r) => [...r.cells].map((c) => c.textContent).filter((t) => t.startsWith('CARLOS'))[0]));

  // Every event answered: a criterion change clears the typed text on the server.
  const ocioso = () => page.waitForFunction(() => !document.body.classList.contains('orv-busy'));

  async function busca(texto) {
    await pesquisa.locator('select').first().selectOption({ label: 'Nome' });
    await ocioso();
    await pesquisa.locator('.orv-upper input').fill(texto);
    await pesquisa.getByRole('button', { name: 'Pesquisa', exact: true }).click();
  }

  // CARLOS DA ROCHA clicked (deleted), CARLOS ROCHA Ctrl+clicked (kept), then the merge.
  async function abreUnificacao() {
    await busca('CARLOS');
    await linha('CARLOS MENDES').waitFor();
    assert.deepEqual(await nomes(), ['CARLOS DA ROCHA', 'CARLOS MENDES', 'CARLOS ROCHA']);
    await linha('CARLOS DA ROCHA').click();
    await linha('CARLOS ROCHA').click({ modifiers: ['Control'] });
    await pesquisa.getByRole('button', { name: 'Unificar Cadastros', exact: true }).click();
    await unifica.waitFor();
    const caixas = unifica.getByLabel('Matrícula/Prontuário:');
    assert.deepEqual(await caixas.evaluateAll((e) => e.map((i) => i.value)), ['9701', '9702']);
  }

  await test('Escape leaves the merge with both records kept', async () => {
    await page.goto(`${server.url}?user=teste`);
    await page.getByRole('button', { name: 'Pacientes', exact: true }).click();
    await pesquisa.waitFor();
    await abreUnificacao();
    await unifica.getByRole('button', { name: 'Confirmar', exact: true }).focus();
    await page.keyboard.press('Escape');
    await unifica.waitFor({ state: 'detached' });
    // The search lists the kept patient by its number, as after a merge.
    await linha('CARLOS DA ROCHA').waitFor({ state: 'detached' });
    await linha('CARLOS ROCHA').waitFor();
    await ocioso();
    await busca('CARLOS');
    await linha('CARLOS DA ROCHA').waitFor();
    assert.deepEqual(await nomes(), ['CARLOS DA ROCHA', 'CARLOS MENDES', 'CARLOS ROCHA']);
  });

  await test('"Sim" merges the two marked records into the one clicked last, which the list shows', async () => {
    await abreUnificacao();
    await unifica.getByRole('button', { name: 'Confirmar', exact: true }).click();
    const pergunta = page.locator('.orv-window', { hasText: 'Deseja realmente unificar os registros informados?' });
    await pergunta.getByRole('button', { name: 'Sim', exact: true }).click();
    await unifica.waitFor({ state: 'detached' });
    await linha('CARLOS DA ROCHA').waitFor({ state: 'detached' });
    await linha('CARLOS ROCHA').waitFor();
    await ocioso();
    assert.deepEqual(await nomes(), ['CARLOS ROCHA']);
    await busca('CARLOS');
    await linha('CARLOS MENDES').waitFor();
    assert.deepEqual(await nomes(), ['CARLOS MENDES', 'CARLOS ROCHA']);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

// A new insurer account in headless Chromium (insurer_abertura_e2e_server): from the menu the
// summary lists the discharged admission without an account, "Lançar/Abrir Conta" starts its account with
// the daily-rate line, the blood count and the dispensed drug valued, the user completes the guide header
// and saves, and the row reopened brings the same launches and totals back.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

// The cells under the captions `colunas` of each row of the grid on the account's tab `aba`.
async function linhas(conta, aba, colunas) {
  await conta.locator('.orv-tab', { hasText: aba }).first().click();
  const grade = conta.locator('.orv-grid:visible').last();
  await grade.locator('tbody tr').first().waitFor();
  const titulos = (await grade.locator('thead th').allInnerTexts()).map((t) => t.trim());
  const posicoes = colunas.map((c) => titulos.indexOf(c));
  assert.ok(posicoes.every((i) => i >= 0), `captions ${titulos}`);
  const linhas = (await grade.locator('tbody tr').allInnerTexts()).map((t) => t.split('\t').map((c) => c.trim()));
  return linhas.map((l) => posicoes.map((i) => l[i]).join('|'));
}

// The launches (procedure, product, quantity, unit value, line total) and the group totals.
async function lancamentos(conta) {
  const procedimentos = await linhas(conta, 'Procedimentos e OPM', ['Procedimento', 'Realizados', '$ Unitário', '$ Total']);
  const despesas = await linhas(conta, 'Outras Despesas', ['Procedimento', 'Medic./Mat.', 'Qtde.', '$ Unitário', '$ Total']);
  const totais = {};
  for (const rotulo of ['Procedimentos', 'Diárias', 'Medicamentos']) {
    totais[rotulo] = await conta.getByLabel(rotulo, { exact: true }).inputValue();
  }
  return { procedimentos, despesas, totais };
}

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  await test('a summary row without an account starts it with its launches, saves and reopens', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('04. Convênios', { exact: true }).click();
    await page.getByText('04.01. Lançar Conta', { exact: true }).click();
    await page.locator('.orv-tab', { hasText: 'Ovl. Convênios' }).first().waitFor();
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    const linha = page.locator('.orv-grid tbody tr', { hasText: 'MARIA TESTE' });
    await linha.waitFor();
    assert.match(await linha.textContent(), /INTER/);
    assert.match(await linha.textContent(), /9501/);
    await linha.click();
    await page.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    let conta = janela(page);
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();

    // Two days at 100.00, the blood count at 5.00, three tablets at 2.50.
    const esperado = {
      procedimentos: ['9802|1|5,00|5,00'],
      despesas: ['9801||2|100,000|200,00', '|E2EP1|3|2,500|7,50'],
      totais: { Procedimentos: '5,00', Diárias: '200,00', Medicamentos: '7,50' },
    };
    const novos = await lancamentos(conta);
    assert.deepEqual(novos, esperado);

    await conta.locator('.orv-tab', { hasText: 'Internação' }).first().click();
    // The other kinds' tabs are hidden; their edits share these captions.
    const campo = (rotulo) => conta.getByLabel(rotulo, { exact: true }).and(page.locator(':visible'));
    await campo('Regime').fill('1');
    await campo('Tipo').nth(1).fill('5');
    await campo('Motivo').fill('11');
    await conta.getByRole('button', { name: 'Salvar', exact: true }).click();
    const salva = page.getByText(/Conta\s+\d+\s+salva com sucesso!/);
    await salva.waitFor();
    const numero = (await salva.textContent()).match(/Conta\s+(\d+)/)[1];
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de Convênio').waitFor({ state: 'detached' });

    const salvaLinha = page.locator('.orv-grid tbody tr', { hasText: 'MARIA TESTE' });
    await page.waitForFunction((n) => [...document.querySelectorAll('.orv-grid tbody tr')]
      .some((tr) => tr.innerText.includes('MARIA TESTE') && tr.innerText.includes(n)), numero);
    await salvaLinha.click();
    await page.getByRole('button', { name: 'Lançar/Abrir Conta', exact: true }).click();
    conta = janela(page);
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();
    assert.deepEqual(await lancamentos(conta), esperado);
    await conta.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de Convênio').waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

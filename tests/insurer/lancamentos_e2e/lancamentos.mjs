// The launch grids in headless Chromium (insurer_lancamentos_e2e_server): on a sheet account opened
// by a form, a procedure launch is typed by keyboard (Insert, F2 for the professional, F7 for the procedure,
// Down to post it), then a drug launch on the other grid (Insert with the type list, F8 for the product, a
// typed quantity, Down), Backspace empties the product cell and Delete removes the line; the totals panel
// follows each step.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByRole('button', { name: 'Abrir conta', exact: true }).waitFor();

  const total = (rotulo) => page.getByLabel(rotulo, { exact: true }).inputValue();
  const esperaTotal = async (rotulo, valor) => {
    try {
      await page.waitForFunction(([r, v]) => {
        const l = [...document.querySelectorAll('label')].find((x) => x.textContent === r);
        const i = l && document.getElementById(l.htmlFor);
        return i && i.value === v;
      }, [rotulo, valor]);
    } catch (e) {
      const vistas = await page.locator('.orv-overlay .orv-window').allTextContents();
      throw new Error(`${rotulo}: "${await total(rotulo)}" em vez de "${valor}"; janelas: ${vistas.join(' | ').slice(-600)}`);
    }
  };
  const celula = (grade, c) => grade.locator(`tbody tr.orv-cur td[data-c="${c}"]`);
  const esperaCelula = async (grade, c, texto) => {
    await grade.locator(`tbody tr.orv-cur td[data-c="${c}"]`, { hasText: texto }).waitFor();
  };
  // A lookup: its search typed and run, then the row double-clicked.
  const escolhe = async (titulo, busca, linha) => {
    const dlg = janela(page);
    await dlg.getByText(titulo).first().waitFor();
    if (busca) {
      await dlg.locator('input[type="text"]').first().fill(busca);
      await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    }
    // The row made current first, as a user's eye would wait for the list to settle.
    await dlg.locator('.orv-grid tbody tr').getByText(linha, { exact: true }).click();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).waitFor();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).dblclick();
    await page.getByText(titulo).first().waitFor({ state: 'detached' });
  };

  await test('launches typed by keyboard in both grids keep the totals panel up to date', async () => {
    await page.getByRole('button', { name: 'Abrir conta', exact: true }).click();
    const conta = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de Convênio' }).last();
    await conta.getByText('.: Lançar Orvalune de Convênio').waitFor();

    await conta.getByText('Procedimentos e OPM').click();
    const lan = conta.locator('.orv-grid:visible').first();
    await lan.getByText(' Profissional', { exact: true }).waitFor();
    await lan.focus();
    await page.keyboard.press('Insert');
    await esperaCelula(lan, 0, '05/03/2024');
    await page.keyboard.press('F2');
    await escolhe('Localizando Profissional', 'DRA', 'DRA LANCAMENTO');
    await esperaCelula(lan, 3, '9401');
    await lan.focus();
    await page.keyboard.press('F7');
    await escolhe('.: Pesquisa Procedimento', 'CONSULTA', 'CONSULTA LANCAMENTO');
    await esperaCelula(lan, 5, '94001');
    await esperaCelula(lan, 13, '50,00');
    await conta.getByText('CONSULTA LANCAMENTO', { exact: true }).waitFor();
    // Nothing is counted before the post; Down posts the launch, a fee of an accredited professional.
    assert.equal(await total('Honorários'), '');
    await lan.focus();
    await page.keyboard.press('ArrowDown');
    await esperaTotal('Honorários', '50,00');
    await esperaTotal('Procedimentos', '0,00');

    await conta.getByText('Outras Despesas').click();
    const out = conta.locator('.orv-grid:visible').first();
    await out.getByText(' Medic./Mat.', { exact: true }).waitFor();
    await out.focus();
    await page.keyboard.press('Insert');
    await escolhe('.: Pesquisa Tipo de Despesa', '', 'MEDICAMENTOS');
    await esperaCelula(out, 0, '2');
    await out.focus();
    await page.keyboard.press('F8');
    await escolhe('Localizando Produtos/Medicamentos', 'DIPIRONA', 'DIPIRONA LANCAMENTO');
    await esperaCelula(out, 6, 'E2EMED');
    await esperaCelula(out, 12, '8,000');
    // The quantity typed in its cell: two keys, both kept.
    await out.focus();
    for (let i = 0; i < 8; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    await esperaCelula(out, 13, '96,00');
    await page.keyboard.press('ArrowDown');
    await esperaTotal('Medicamentos', '96,00');

    // Backspace on the product cell empties it; Esc gives it back; Delete removes the line.
    for (let i = 0; i < 2; ++i) await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => {
      const td = [...document.querySelectorAll('.orv-grid tr.orv-cur td[data-c="6"]')].find((x) => x.offsetParent);
      return td && td.textContent === '';
    });
    assert.equal(await total('Medicamentos'), '96,00');
    await page.keyboard.press('Escape');
    await esperaCelula(out, 6, 'E2EMED');
    await page.keyboard.press('Delete');
    await esperaTotal('Medicamentos', '0,00');
    assert.equal(await out.locator('tbody tr').count(), 0);
    assert.equal(await total('Honorários'), '50,00');
    assert.equal(await celula(out, 6).count(), 0);
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

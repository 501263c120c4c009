// Report forms in headless Chromium (reports_forms_fatura_e2e_server), as a new user would: the
// outpatient invoice ("05.01.01. Fatura", the competence typed, the unit grid filled, unit 2 unticked,
// "Imprimir", the PDF shown holds unit 1's total alone), and the general production report with a
// procedure picked by its search (only that procedure's sheet printed), and the procedures performed by
// patient with the patient picked by its search.
import assert from 'node:assert/strict';
import {
  digitaMascara, exigePdftotext, launchBrowser, paginaDeTeste, runner, startServer, textoDaPrevia,
} from '../../../support/browser.mjs';

exigePdftotext();

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  await test('the invoice of the ticked unit is printed from the menu', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('05. Relatórios', { exact: true }).click();
    await page.getByText('05.01. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('05.01.01. Fatura', { exact: true }).click();
    const form = janela(page);
    await form.getByText('.: Emissão de Fatura Ambulatorial-SUS').waitFor();
    const competencia = form.getByLabel('Competência/Apresentação', { exact: true });
    await digitaMascara(competencia, '012025', '01/2025');
    await competencia.press('Tab');
    const linha2 = form.locator('.orv-grid tbody tr', { hasText: 'UBS JARDIM DAS FLORES' });
    await linha2.waitFor();
    await form.locator('.orv-grid tbody tr', { hasText: 'HOSPITAL MUNICIPAL' }).waitFor();
    // The tick is the first cell of the row.
    await linha2.locator('td').first().click();
    await page.waitForFunction(() => [...document.querySelectorAll('.orv-grid tbody tr')]
      .some((tr) => tr.textContent.includes('UBS JARDIM') && tr.querySelector('img[src*="desmarcado"]')));
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const texto = await textoDaPrevia(janela(page));
    assert.match(texto, /PRODUÇÃO CONSOLIDADA/);
    assert.match(texto, /TOTAL GERAL 56,85/);
    assert.doesNotMatch(texto, /225125 050/);
    await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await form.waitFor({ state: 'detached' });
  });

  await test('the general production report prints the procedure picked by its search', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('05. Relatórios', { exact: true }).click();
    await page.getByText('05.01. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('05.01.05. Relatório de Produção Geral', { exact: true }).click();
    const form = janela(page);
    await form.getByText('.: Relatório de Orvalune Analítico').waitFor();
    // The searches in filter order: specialties, procedures, professionals, units.
    await form.getByRole('button', { name: '...', exact: true }).nth(1).click();
    const busca = janela(page);
    await busca.getByText('.: Pesquisa Procedimento').waitFor();
    await busca.locator('input[type="text"]').first().fill('CONSULTA');
    await busca.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await busca.locator('.orv-grid tbody tr').getByText('CONSULTA MEDICA', { exact: true }).click();
    await busca.getByRole('button', { name: 'Ok', exact: true }).click();
    await busca.getByText('.: Pesquisa Procedimento').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === '0301010072'));
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const texto = await textoDaPrevia(janela(page));
    assert.match(texto, /PRODUÇÃO ANALÍTICA/);
    assert.match(texto, /JOANA DA SILVA/);
    assert.doesNotMatch(texto, /MARCOS PEREIRA/);
    assert.match(texto, /Procedimento\(s\): 0301010072/);
    await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await form.waitFor({ state: 'detached' });
  });

  await test('the procedures performed print for the patient picked by its search', async () => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('05. Relatórios', { exact: true }).click();
    await page.getByText('05.01. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText('05.01.04. Procedimentos Realizados', { exact: true }).click();
    const form = janela(page);
    await form.getByText('.: Relatório de Procedimentos Realizados - Ambulatorial-SUS').waitFor();
    await form.getByLabel('Modelo de Relatório', { exact: true }).selectOption({ label: 'Procedimentos por Paciente' });
    // The model shows its boxes: the patient's, the comorbidities, the presentation.
    await form.getByText('Transtorno Mental', { exact: true }).waitFor();
    // The visible searches in order: procedure, then patient.
    await form.getByRole('button', { name: '...', exact: true }).nth(1).click();
    const busca = janela(page);
    await busca.getByText('.: Pesquisando Paciente - Matrícula').waitFor();
    await busca.locator('input[type="text"]').first().fill('LUCAS');
    await busca.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    await busca.locator('.orv-grid tbody tr').getByText('LUCAS PROCEDIMENTO', { exact: true }).click();
    await busca.locator('.orv-grid tbody tr.orv-cur').getByText('LUCAS PROCEDIMENTO', { exact: true }).waitFor();
    await busca.getByRole('button', { name: 'Ok', exact: true }).click();
    await busca.getByText('.: Pesquisando Paciente - Matrícula').waitFor({ state: 'detached' });
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'LUCAS PROCEDIMENTO'));
    await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
    const texto = await textoDaPrevia(janela(page));
    assert.match(texto, /Relação de Procedimentos por Paciente - Período: .* - Analítico/);
    assert.match(texto, /Paciente: 9403-LUCAS PROCEDIMENTO/);
    assert.match(texto, /9403 LUCAS PROCEDIMENTO Soma 1 10,00/);
    assert.doesNotMatch(texto, /JOANA DA SILVA/);
    await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await form.waitFor({ state: 'detached' });
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

// The AIH entry form in headless Chromium (hospital_aih_e2e_server), as a new user meets it: the chooser of
// an admission with two presentations left with Esc, a wrong AIH digit refused on leaving the field, the
// CID picked by its search, an authorised procedure added with its button and the procedure search, two
// live births given in the births dialog, and the save closing the form with everything written; then a
// surgical team typed on the realised procedures, its split shown in the grid and stored by the save; a daily
// entry imported twice asks the second time, and a row taken back by double click makes the save ask.
import assert from 'node:assert/strict';
import { launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByRole('button', { name: 'Abrir internação', exact: true }).waitFor();

  const aba = (form, titulo) => form.locator('.orv-tab-caption', { hasText: titulo }).click();
  // A lookup: its text typed and searched, then the row double-clicked.
  const escolhe = async (titulo, busca, linha) => {
    const dlg = janela(page);
    await dlg.getByText(titulo).first().waitFor();
    await dlg.locator('input[type="text"]:visible').first().fill(busca);
    await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    // The row made current first, as a user's eye would wait for the list to settle.
    await dlg.locator('.orv-grid tbody tr').getByText(linha, { exact: true }).click();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).waitFor();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).dblclick();
    await page.getByText(titulo).first().waitFor({ state: 'detached' });
  };

  await test('an AIH is billed from the chooser to the save', async () => {
    await page.getByRole('button', { name: 'Abrir internação', exact: true }).click();
    const escolha = janela(page);
    await escolha.getByText('.: Escolha o mês de Apresentação da Internação').waitFor();
    await escolha.getByText('Quantidade de apresentações: 2').waitFor();
    await escolha.locator('.orv-grid tbody tr.orv-cur').waitFor();
    await escolha.locator('.orv-grid').focus();
    await page.keyboard.press('Escape');
    await page.getByText('.: Escolha o mês de Apresentação da Internação').waitFor({ state: 'detached' });

    const form = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de AIH' }).last();
    await form.getByText('.: Lançar Orvalune de AIH').waitFor();
    const aih = form.getByLabel('AIH', { exact: true });
    assert.equal(await form.getByLabel('Apresentação', { exact: true }).inputValue(), '04/2025');
    assert.equal(await aih.isEditable(), true);

    await aih.fill('1234567890123');
    await aih.press('Tab');
    const aviso = page.locator('.orv-window', { hasText: 'Digito verificador da AIH inválido!' }).last();
    await aviso.waitFor();
    await aviso.getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByText('Digito verificador da AIH inválido!').waitFor({ state: 'detached' });
    // Tab had passed through "Modalidade", whose exit shows the realised procedures: back to the first tab.
    await aba(form, 'Informações da Internação');
    await aih.fill('2612100000015');

    await form.getByTitle('CID Principal', { exact: true }).click();
    await escolhe('.: Pesquisando CID', 'PERITONITE', 'PERITONITE AGUDA');
    await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'PERITONITE AGUDA'));

    await aba(form, 'Autorização');
    await form.getByRole('button', { name: '[Insert] - Incluir', exact: true }).click();
    await escolhe('.: Pesquisa Procedimento', 'LAPAROTOMIA', 'LAPAROTOMIA EXPLORADORA');
    await form.locator('.orv-grid tbody tr').getByText('0407040161', { exact: true }).first().waitFor();

    await aba(form, 'Parto / Laqueadura / Vasectomia');
    await form.getByRole('button', { name: 'Informações Complementares', exact: true }).click();
    const rn = janela(page);
    await rn.getByText('.: Parto ou Cesariana').waitFor();
    await rn.getByLabel('Vivos', { exact: true }).fill('2');
    await rn.getByLabel('Vivos', { exact: true }).press('Tab');
    await rn.locator('.orv-tab-caption', { hasText: 'Filho 2' }).waitFor();
    assert.equal(await rn.locator('.orv-tab-caption:visible', { hasText: 'Filho 3' }).count(), 0);
    await rn.getByLabel('Alta', { exact: true }).fill('2');
    await rn.getByLabel('Alta', { exact: true }).press('Tab');
    await rn.getByLabel('Nº Decl. Nascimento', { exact: true }).first().fill('11111');
    await rn.getByLabel('Nº Decl. Nascimento', { exact: true }).first().press('Tab');
    await rn.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Parto ou Cesariana').waitFor({ state: 'detached' });

    await form.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de AIH').waitFor({ state: 'detached' });
    await page.getByText(/^gravado:/).waitFor();
    assert.equal(await page.getByText(/^gravado:/).textContent(), 'gravado: 2612100000015 K650 1 2 11111');
  });
  await test('a surgical team is typed on the realised procedures and saved with its split', async () => {
    await page.getByRole('button', { name: 'Abrir internação da laparotomia', exact: true }).click();
    const form = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de AIH' }).last();
    await form.getByText('.: Lançar Orvalune de AIH').waitFor();
    await aba(form, 'Procedimentos Realizados');
    const procedimento = form.getByLabel('Procedimento:', { exact: true });
    await procedimento.fill('0407040161');
    await procedimento.press('Tab');

    const equipe = janela(page);
    await equipe.getByText('.: Equipe Médica').waitFor();
    await equipe.getByText('Anestesísta:', { exact: true }).waitFor();
    const membro = async (rotulo, codigo, cbo) => {
      const linha = equipe.locator('.orv-panel.orv-row', { has: page.getByText(rotulo, { exact: true }) }).last();
      const campo = linha.locator('input').first();
      await campo.fill(codigo);
      await campo.press('Tab');
      await linha.getByLabel('CBO', { exact: true }).fill(cbo);
    };
    await membro('Cirurgião:', '902', '225125');
    await membro('1º Auxiliar:', '903', '225125');
    await membro('Anestesísta:', '904', '225151');
    await equipe.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Equipe Médica').waitFor({ state: 'detached' });

    const grade = form.locator('.orv-grid').filter({ hasText: 'Serv. Profissional' }).last();
    const linhas = grade.locator('tbody tr');
    await linhas.nth(2).waitFor();
    const texto = async (i) => (await linhas.nth(i).innerText()).replace(/\s+/g, ' ');
    const esperadas = [
      ['1', '175', '497,20', '75,21'],
      ['2', '53', '0,00', '22,78'],
      ['6', '0', '0,00', '42,00'],
    ];
    for (let i = 0; i < esperadas.length; i++) {
      const linha = await texto(i);
      for (const valor of esperadas[i]) assert.ok(linha.split(' ').includes(valor), `${valor} in "${linha}"`);
    }

    await form.getByRole('button', { name: 'Salvar', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de AIH').waitFor({ state: 'detached' });
    await page.getByText(/^realizados:/).waitFor();
    assert.equal(await page.getByText(/^realizados:/).textContent(), 'realizados: 1=75.2139 2=22.7791 6=41.9970');
  });

  await test('a second hospital import and a save after a take-back each ask first', async () => {
    await page.getByRole('button', { name: 'Abrir internação das diárias', exact: true }).click();
    const form = page.locator('.orv-window', { hasText: '.: Lançar Orvalune de AIH' }).last();
    await form.getByText('.: Lançar Orvalune de AIH').waitFor();
    await aba(form, 'Procedimentos Realizados');
    const menu = form.locator('.orv-menubutton', { hasText: 'Procedimentos' });
    const importa = async () => {
      await menu.locator('.orv-button').click();
      await menu.locator('.orv-mi', { hasText: 'Importar do Hospital' }).click();
    };
    const grade = form.locator('.orv-grid').filter({ hasText: 'Serv. Profissional' }).last();
    const linhas = grade.locator('tbody tr', { hasText: '0802010040' });
    await importa();
    await linhas.first().waitFor();
    // The menu shows the import done.
    await menu.locator('.orv-button').click();
    await menu.locator('.orv-mi.orv-checked', { hasText: 'Importar do Hospital' }).waitFor();
    await menu.locator('.orv-mi', { hasText: 'Importar do Hospital' }).click();
    const pergunta = page.locator('.orv-window', { hasText: 'Aparentemente os procedimentos já foram importados.' });
    await pergunta.getByText('Deseja importar novamente?').waitFor();
    await pergunta.getByRole('button', { name: 'Não', exact: true }).click();
    await pergunta.waitFor({ state: 'detached' });
    assert.equal(await linhas.count(), 1);

    // A double click takes the row back into the fields; it stays in the grid and the save asks about it.
    await linhas.first().click();
    await linhas.first().dblclick();
    // The box is there before the double click's answer fills it: wait for its value, not for the box.
    const qtd = form.getByLabel('Qtd:', { exact: true }).and(page.locator(':visible'));
    await page.waitForFunction((e) => e.value === '2', await qtd.elementHandle()).catch(() => {});
    assert.equal(await qtd.inputValue(), '2');
    assert.equal(await linhas.count(), 1);
    await form.getByRole('button', { name: 'Salvar', exact: true }).click();
    const retirado = 'foi retirado para edição e não foi incluído novamente.';
    const salvar = page.locator('.orv-window', { hasText: retirado });
    await salvar.getByText('Deseja salvar a AIH com o lançamento como estava?').waitFor();
    await salvar.getByRole('button', { name: 'Não', exact: true }).click();
    await salvar.waitFor({ state: 'detached' });
    await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
    await page.getByText('.: Lançar Orvalune de AIH').waitFor({ state: 'detached' });
    await page.getByText(/^diárias:/).waitFor();
    assert.equal(await page.getByText(/^diárias:/).textContent(), 'diárias: 0 -');
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

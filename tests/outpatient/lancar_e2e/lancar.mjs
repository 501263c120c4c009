// The launch forms in headless Chromium (outpatient_lancar_e2e_server), tried as a new user would, each
// opened from its list: an attendance sheet completed through the grids' lookups with an other
// professional's pre-launch; a production row refused for a generic professional, then corrected; a
// SADT sheet (F2 and F4 in its grid) whose new date moves its laboratory requisition; a surveillance
// record; and a psychosocial sheet from "02.04. Produção RAAS". Each path ends with the list searched
// again, the cursor on its line.
import assert from 'node:assert/strict';
import { digitaMascara, launchBrowser, paginaDeTeste, runner, startServer } from '../../support/browser.mjs';

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  const abreLista = async (item, aba) => {
    const bar = page.locator('.orv-menubar');
    await bar.getByText('02. Ambulatorial-SUS', { exact: true }).click();
    await page.getByText(item, { exact: true }).click();
    await page.locator('.orv-tab', { hasText: aba }).first().waitFor();
    const competencia = page.getByLabel('Competência', { exact: true }).last();
    await digitaMascara(competencia, '032024', '03/2024');
    await page.getByRole('button', { name: 'Pesquisa', exact: true }).last().click();
  };
  const lista = () => page.locator('.orv-grid').last();
  // The line made current, then "Lançar/Conferir": the launch window opens.
  const lanca = async (texto, titulo) => {
    const linha = lista().locator('tbody tr', { hasText: texto }).first();
    await linha.click();
    await lista().locator('tbody tr.orv-cur', { hasText: texto }).waitFor();
    await page.getByRole('button', { name: 'Lançar/Conferir', exact: true }).last().click();
    const w = page.locator('.orv-window', { hasText: titulo }).last();
    await w.getByRole('button', { name: 'Salvar', exact: true }).waitFor();
    await page.locator('.orv-mask', { hasText: 'Aguarde...' }).waitFor({ state: 'detached' }).catch(() => {});
    return w;
  };
  // A lookup: its search typed and run, then the row made current and double-clicked.
  const escolhe = async (titulo, busca, linha) => {
    const dlg = janela(page);
    await dlg.getByText(titulo).first().waitFor();
    if (busca) {
      await dlg.locator('input[type="text"]').first().fill(busca);
      await dlg.getByRole('button', { name: 'Pesquisa', exact: true }).click();
    }
    await dlg.locator('.orv-grid tbody tr').getByText(linha, { exact: true }).click();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).waitFor();
    await dlg.locator('.orv-grid tbody tr.orv-cur').getByText(linha, { exact: true }).dblclick();
    await page.getByText(titulo).first().waitFor({ state: 'detached' });
  };
  // The "Ok" tick: the line's first picture.
  const marcada = async (linha) => {
    await linha.waitFor();
    assert.match(await linha.locator('img').first().getAttribute('src'), /\/marcado\.svg$/);
  };
  const depois = async (w, texto) => {
    await w.waitFor({ state: 'detached' });
    await lista().locator('tbody tr.orv-cur', { hasText: texto }).first().waitFor();
  };

  await test('an attendance sheet completed through the grids and saved is ticked in the list', async () => {
    await abreLista('02.02. Produção BPA', 'Orvalune Amb.');
    await lista().locator('tbody tr', { hasText: '9301' }).first().waitFor();
    const w = await lanca('9301', '.: Produção Ambulatorial');
    const proc = w.locator('.orv-grid:visible').first();
    await proc.getByText('Procedim.', { exact: true }).waitFor();
    await w.getByRole('button', { name: '[Insert] - Incluir', exact: true }).first().click();
    await w.getByRole('button', { name: '[F2] - Proced.', exact: true }).first().click();
    await escolhe('Localizando Procedimento SUS', 'CONSULTA E2E', 'CONSULTA E2E');
    await proc.locator('tbody tr.orv-cur td', { hasText: '0301019901' }).waitFor();
    await w.getByRole('button', { name: '[F4] - CID', exact: true }).first().click();
    await escolhe('Localizando CIDs', '', 'EXAME E2E');
    await proc.locator('tbody tr.orv-cur td', { hasText: 'Z001' }).waitFor();

    await w.getByText('Outros Procedimentos', { exact: true }).click();
    const outros = w.locator('.orv-grid:visible').first();
    await outros.getByText('Nome do Profissional', { exact: true }).waitFor();
    await w.getByRole('button', { name: '[Insert] - Incluir', exact: true }).last().click();
    await outros.locator('tbody tr.orv-cur').waitFor();
    await outros.focus();
    await page.keyboard.type('E2E03');
    await page.keyboard.press('Enter');
    // The professional's standard procedure fills the row.
    await outros.locator('tbody tr', { hasText: '0301019902' }).waitFor();
    assert.match(await outros.locator('tbody').textContent(), /ENF DORA E2E/);

    await w.getByRole('button', { name: 'Salvar', exact: true }).click();
    await depois(w, '9301');
    await marcada(lista().locator('tbody tr.orv-cur', { hasText: '9301' }).first());
  });
  const mensagem = async (texto, botao = 'OK') => {
    const caixa = page.locator('.orv-window', { hasText: texto }).last();
    await caixa.waitFor();
    await caixa.getByRole('button', { name: botao, exact: true }).click();
    await caixa.waitFor({ state: 'detached' });
  };
  const digita = async (w, rotulo, valor) => {
    const e = w.getByLabel(rotulo, { exact: true }).filter({ visible: true }).first();
    await e.click();
    await e.fill(valor);
    await e.press('Tab');
  };

  await test('a production row refused for a generic professional keeps what was typed and saves once corrected',
    async () => {
      const w = await lanca('9601', '.: Produção Ambulatorial');
      await digita(w, 'Profissional', 'E2EG');
      await w.getByRole('button', { name: 'Salvar', exact: true }).click();
      await mensagem('O profissional não pode ser um genérico!');
      assert.equal(await w.getByLabel('Profissional', { exact: true }).filter({ visible: true }).first().inputValue(), 'E2EG');
      await digita(w, 'Profissional', 'E2E01');
      await w.getByRole('button', { name: 'Salvar', exact: true }).click();
      await depois(w, '9601');
    });

  await test('a SADT sheet whose date changes moves its laboratory requisition on Yes', async () => {
    const w = await lanca('9401', '.: Produção Ambulatorial');
    // F2 and F4 in the procedure grid open the procedure and CID lookups.
    const grade = w.locator('.orv-grid:visible').first();
    await grade.locator('tbody tr', { hasText: '0301019901' }).click();
    await grade.locator('tbody tr.orv-cur', { hasText: '0301019901' }).waitFor();
    for (const [tecla, titulo] of [['F2', 'Localizando Procedimento SUS'], ['F4', 'Localizando CIDs']]) {
      await grade.focus();
      await page.keyboard.press(tecla);
      const dlg = janela(page);
      await dlg.getByText(titulo).first().waitFor();
      await dlg.getByRole('button', { name: 'Cancelar', exact: true }).click();
      await page.getByText(titulo).first().waitFor({ state: 'detached' });
    }
    // The sheet's date box takes the date as a clerk types it, under the date mask.
    const data = w.getByLabel('Data', { exact: true }).filter({ visible: true }).first();
    await digitaMascara(data, '13032024', '13/03/2024');
    await data.press('Tab');
    await w.getByRole('button', { name: 'Salvar', exact: true }).click();
    await mensagem('Deseja atualizar a data da requisição original também?', 'Sim');
    await w.waitFor({ state: 'detached' });
    // The sheet moved to the 13th: the list searched again shows it there.
    await lista().locator('tbody tr', { hasText: '9401' }).first().waitFor();
    assert.match(await lista().locator('tbody tr', { hasText: '9401' }).first().textContent(), /13\/03\/2024/);
  });

  await test('a surveillance record is saved', async () => {
    const linha = lista().locator('tbody tr', { hasText: 'INSPECAO E2E' }).first();
    await linha.click();
    await lista().locator('tbody tr.orv-cur', { hasText: 'INSPECAO E2E' }).waitFor();
    await page.getByRole('button', { name: 'Lançar/Conferir', exact: true }).last().click();
    const w = page.locator('.orv-window', { hasText: '.: Produção Ambulatorial' }).last();
    await w.getByRole('button', { name: 'Salvar', exact: true }).waitFor();
    assert.equal(await w.getByLabel('Agente', { exact: true }).filter({ visible: true }).first().inputValue(), 'E2EA');
    await w.getByRole('button', { name: 'Salvar', exact: true }).click();
    await depois(w, 'INSPECAO E2E');
  });

  await test('a psychosocial sheet takes the last admission, is saved with its origin and leaves "À Faturar"',
    async () => {
      await abreLista('02.04. Produção RAAS', 'Produção RAAS');
      await page.locator('select').filter({ visible: true }).last().selectOption('À Faturar');
      await page.getByRole('button', { name: 'Pesquisa', exact: true }).last().click();
      await lista().locator('tbody tr', { hasText: '9302' }).first().waitFor();
      const w = await lanca('9302', '.: Produção Psicossocial');
      assert.equal(await w.getByLabel('Admissão', { exact: true }).inputValue(), '15/01/2024');
      await digita(w, 'Origem', '3');
      await page.waitForFunction(() => [...document.querySelectorAll('input')].some((i) => i.value === 'SERVICO DE URGENCIA'));
      await w.getByRole('button', { name: 'Salvar', exact: true }).click();
      await w.waitFor({ state: 'detached' });
      await lista().locator('tbody tr', { hasText: '9302' }).first().waitFor({ state: 'detached' });
    });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

// The insurer paper guides in headless Chromium (insurer_guias_e2e_server), as a clerk would print them
// from the menu: the demo admission's account mirror, its hospitalisation summary and its individual fee
// guide, each PDF read with pdftotext. The summary lists the procedures without the fee, the fee guide the
// fee, and their totals add up to the account's general total, billed once.
import assert from 'node:assert/strict';
import {
  digitaMascara, exigePdftotext, launchBrowser, paginaDeTeste, runner, startServer, textoDaPrevia,
} from '../../support/browser.mjs';

exigePdftotext();

const browser = await launchBrowser();
const { test, finish } = runner();
let server = null;

const janela = (page) => page.locator('.orv-overlay.orv-modal .orv-window').last();
const valor = String.raw`\d{1,3}(?:\.\d{3})*,\d\d`;
const numero = (t) => Number(t.replace(/\./g, '').replace(',', '.'));

// A guide form of "05.03. Convênios" for account 1 of 03/2025: the text of its PDF.
async function imprime(page, item, titulo) {
  const bar = page.locator('.orv-menubar');
  await bar.getByText('05. Relatórios', { exact: true }).click();
  await page.getByText('05.03. Convênios', { exact: true }).click();
  await page.getByText(item, { exact: true }).click();
  const form = janela(page);
  await form.getByText(titulo).waitFor();
  await digitaMascara(form.getByLabel('Competência/Apresentação', { exact: true }), '032025', '03/2025');
  await form.getByLabel('De', { exact: true }).fill('1');
  await form.getByLabel('Até', { exact: true }).fill('1');
  await form.getByRole('button', { name: 'Imprimir', exact: true }).click();
  const texto = await textoDaPrevia(janela(page));
  await form.getByRole('button', { name: 'Cancelar', exact: true }).click();
  await form.waitFor({ state: 'detached' });
  return texto;
}

try {
  server = await startServer(process.env.ORV_E2E_SERVER);
  const page = await paginaDeTeste(browser, server.url);
  await page.getByText('Usuário: ').waitFor();

  await test('the summary and the fee guide bill the account once', async () => {
    const espelho = await imprime(page, '05.03.01. Espelho da Conta', '.: Espelho da Conta');
    const geral = espelho.match(new RegExp(String.raw`TOTAL GERAL \(C/ HONORÁRIOS\):\s*(${valor})`));
    assert.ok(geral, espelho);
    // The daily rates, the two visits and the blood count, and the visit by the accredited professional.
    assert.equal(geral[1], '1.462,50', espelho);

    const resumo = await imprime(page, '05.03.02. Guia de Resumo da Internação', '.: Resumo de Internações');
    assert.match(resumo, /GUIA DE RESUMO DE INTERNAÇÃO/);
    assert.doesNotMatch(resumo, /\(Continuação\)/, resumo);
    // Boxes 74 to 80: the procedures it lists (the fee is the fee guide's), the daily rates, the total.
    const sete = Array(7).fill(`(${valor})`).join(' ');
    const caixas = resumo.match(new RegExp(String.raw`^ ?${sete} ?$`, 'm'));
    assert.ok(caixas, resumo);
    assert.deepEqual(caixas.slice(1), ['140,50', '1.260,00', '0,00', '0,00', '0,00', '0,00', '1.400,50'], resumo);
    const procedimento = String.raw`(?:VISITA HOSPITALAR|HEMOGRAMA COMPLETO) .* (${valor}) ?$`;
    const linhas = [...resumo.matchAll(new RegExp(procedimento, 'gm'))];
    assert.equal(linhas.length, 2, resumo);
    assert.equal(linhas.reduce((s, l) => s + numero(l[1]), 0).toFixed(2), '140.50', resumo);

    const honorarios =
      await imprime(page, '05.03.04. Guia de Honorário Individual', '.: Guia de Honorário Individual');
    assert.match(honorarios, /GUIA DE HONORÁRIO INDIVIDUAL/);
    assert.match(honorarios, /MARINA SOUZA CASTRO/);
    const visita = String.raw`^ ?1- \d\d/\d\d/\d{4} .*VISITA HOSPITALAR .* (${valor}) ?$`;
    const fee = [...honorarios.matchAll(new RegExp(visita, 'gm'))];
    assert.equal(fee.length, 1, honorarios);
    // Box 35: the lines of the guide.
    const total = String.raw`35- Total Geral Honorários R\$[^\n]*\n(?:[^\n]*\n)*? ?(${valor}) ?$`;
    const caixa35 = honorarios.match(new RegExp(total, 'm'));
    assert.ok(caixa35, honorarios);
    assert.equal(caixa35[1], fee[0][1], honorarios);

    assert.equal((numero(caixas[7]) + numero(caixa35[1])).toFixed(2), numero(geral[1]).toFixed(2));
  });
} finally {
  await browser.close();
  if (server) await server.stop();
}
process.exit(finish());

// The real program with cert.pem, key.pem and root.pem beside its settings, in headless Chromium: the
// launch address is https, the session cookie Secure and the main form comes through a wss socket. The
// certificate is signed by an authority made here; the browser trusts that certificate's key only.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { X509Certificate, createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, runner } from '../../support/browser.mjs';
import { startProgram } from '../../support/programa.mjs';

const scratch = mkdtempSync(path.join(tmpdir(), 'orv-tls-e2e-'));
const openssl = (...args) => execFileSync(process.env.ORV_OPENSSL || 'openssl', args, { cwd: scratch, stdio: 'pipe' });
openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca-key.pem', '-out', 'ca.pem', '-days', '2',
  '-subj', '/CN=Autoridade de Teste Orvalune', '-addext', 'basicConstraints=critical,CA:TRUE',
  '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
openssl('req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'key.pem', '-out', 'cert.csr', '-subj', '/CN=127.0.0.1');
writeFileSync(path.join(scratch, 'ext.cnf'),
  'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
openssl('x509', '-req', '-in', 'cert.csr', '-CA', 'ca.pem', '-CAkey', 'ca-key.pem', '-CAcreateserial',
  '-out', 'cert.pem', '-days', '2', '-extfile', 'ext.cnf');

const certificado = new X509Certificate(readFileSync(path.join(scratch, 'cert.pem')));
assert.ok(certificado.verify(new X509Certificate(readFileSync(path.join(scratch, 'ca.pem'))).publicKey));
const spki = createHash('sha256').update(certificado.publicKey.export({ type: 'spki', format: 'der' }))
  .digest('base64');

// A browser of its own: the shared one was not started trusting this certificate.
const browser = await launchBrowser({ args: [`--ignore-certificate-errors-spki-list=${spki}`] });
const program = await startProgram(process.env.ORV_PROGRAM, {
  prefix: 'orv-tls-e2e-',
  prepare(pasta) {
    copyFileSync(path.join(scratch, 'cert.pem'), path.join(pasta, 'cert.pem'));
    copyFileSync(path.join(scratch, 'key.pem'), path.join(pasta, 'key.pem'));
    copyFileSync(path.join(scratch, 'ca.pem'), path.join(pasta, 'root.pem'));
  },
});
const { test, finish } = runner();

try {
  await test('over HTTPS the cookie is Secure and the main form comes through wss', async () => {
    assert.match(program.urls['1'], /^https:\/\/127\.0\.0\.1:\d+\/\?user=/);
    const context = await browser.newContext();
    const page = await context.newPage();
    page.setDefaultTimeout(20000);
    const sockets = [];
    page.on('websocket', (ws) => sockets.push(ws.url()));
    await page.goto(program.urls['1']);
    const chooser = page.locator('.orv-overlay.orv-modal .orv-window');
    await chooser.getByText('HOSPITAL MUNICIPAL SÃO JOSÉ', { exact: true }).click();
    await chooser.getByRole('button', { name: 'Ok', exact: true }).click();
    await page.locator('.orv-menubar').getByText('01. Cadastros', { exact: true }).waitFor();
    assert.ok(sockets.length > 0 && sockets.every((u) => u.startsWith('wss://127.0.0.1:')), sockets.join(' '));
    const sessao = (await context.cookies()).filter((c) => c.name.startsWith('orv_'));
    assert.ok(sessao.length > 0, 'sem o cookie da sessão');
    for (const c of sessao) {
      assert.ok(c.secure, `${c.name} sem Secure`);
      assert.ok(c.httpOnly, `${c.name} sem HttpOnly`);
    }
    await context.close();
  });
} finally {
  await browser.close();
  await program.stop();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(finish());

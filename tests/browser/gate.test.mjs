// The sign-in gate of the desktop program: registration, sign-in, session and logout, and the stored account.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { Host, enterApp, launchBrowser, openApp, waitForShell } from './harness.mjs';
import { GatePage } from './pages/gate.mjs';

const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');
const owner = { name: '  রহিম মিয়া ', mobile: ' +8801712345678 ', password: ' pass 1 ' };

describe('sign-in gate (desktop)', () => {
  let host, browser, page, gate;

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    ({ page } = await openApp(browser));
    gate = new GatePage(page);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('the gate covers the window and the install box says the program is installed', async () => {
    assert.equal(await gate.isOpen(), true);
    assert.equal(await page.textContent('#installTitle'), 'WINDOWS APP · INSTALLED');
    assert.equal(await page.textContent('#installText'), 'PC Local Database · ফার্মের ডেটা এই কম্পিউটারেই');
    const before = page.url();
    await page.locator('#desktopInstallLink').click();
    assert.equal(page.url(), before);
  });

  test('signing in before any registration asks to register first', async () => {
    await gate.signIn('01712345678', 'whatever');
    await page.locator('#loginMessage', { hasText: 'প্রথমে Register করুন' }).waitFor();
    assert.equal(await gate.isOpen(), true);
  });

  test('a session flag without a stored account leaves the gate up after a reload', async () => {
    await page.evaluate(() => sessionStorage.setItem('kavrel_poultry_session_v1', 'active'));
    const accountRead = page.waitForResponse((r) => r.url().endsWith('/api/account'));
    await page.reload();
    await waitForShell(page);
    await (await accountRead).finished();
    await page.waitForTimeout(200); // time for the account step to act on the answer
    assert.equal(await gate.isOpen(), true);
    await page.evaluate(() => sessionStorage.removeItem('kavrel_poultry_session_v1'));
  });

  test('registration refuses a bad number or mismatched passwords and stores nothing', async () => {
    for (const [mobile, password, confirm, message] of [
      ['01212345678', 'abcd', 'abcd', 'সঠিক মোবাইল নম্বর দিন'],
      ['0171234567', 'abcd', 'abcd', 'সঠিক মোবাইল নম্বর দিন'],
      ['01712-345678', 'abcd', 'abcd', 'সঠিক মোবাইল নম্বর দিন'],
      ['017123456789', 'abcd', 'abcd', 'সঠিক মোবাইল নম্বর দিন'],
      ['01712345678', 'abcd', 'abce', 'দুই পাসওয়ার্ড মিলছে না'],
    ]) {
      // Cleared first, so each case has to write its own message.
      await page.evaluate(() => (document.getElementById('registerMessage').textContent = ''));
      await gate.register({ name: 'x', mobile, password, confirm });
      await page.locator('#registerMessage', { hasText: message }).waitFor();
    }
    // The page's own length check stops a short password before the form is sent.
    await gate.register({ name: 'x', mobile: '01712345678', password: 'abc' });
    assert.equal(await page.$eval('#registerPassword', (el) => el.validity.tooShort), true);
    assert.equal(await host.readAccount(), null);
  });

  test('registration stores a salted hash, trims name and number, and moves to the sign-in tab', async () => {
    await gate.register(owner);
    const msg = page.locator('#registerMessage', { hasText: 'Local registration সম্পন্ন।' });
    await msg.waitFor();
    assert.equal(await msg.evaluate((el) => el.classList.contains('ok')), true);
    await gate.loginForm.waitFor({ state: 'visible' });
    assert.equal(await gate.registerForm.isVisible(), false);

    const account = await host.readAccount();
    assert.deepEqual(Object.keys(account).sort(), ['hash', 'mobile', 'name', 'salt']);
    assert.equal(account.name, 'রহিম মিয়া');
    assert.equal(account.mobile, '+8801712345678');
    assert.match(account.salt, /^SALT-[0-9a-z]+-[0-9a-z]{5}$/);
    assert.equal(account.hash, sha256(account.salt + owner.password));
    assert.ok(!JSON.stringify(account).includes('pass 1'));
  });

  test('a refusal after a success shows in red again', async () => {
    await gate.register({ ...owner, confirm: 'other' });
    const msg = page.locator('#registerMessage', { hasText: 'দুই পাসওয়ার্ড মিলছে না' });
    await msg.waitFor();
    assert.equal(await msg.evaluate((el) => el.classList.contains('ok')), false);
  });

  test('sign-in refuses a wrong password or a differently written number', async () => {
    for (const [mobile, password] of [
      ['+8801712345678', 'pass 1'], // the password is used as typed, spaces included
      ['01712345678', owner.password], // the number compares as text
    ]) {
      await page.evaluate(() => (document.getElementById('loginMessage').textContent = ''));
      await gate.signIn(mobile, password);
      await page.locator('#loginMessage', { hasText: 'Mobile বা Password সঠিক নয়' }).waitFor();
      assert.equal(await gate.isOpen(), true);
      assert.equal(await gate.session(), null);
    }
  });

  test('a correct sign-in opens the window, shows the name, and survives a reload of the tab', async () => {
    await gate.signIn(owner.mobile, owner.password);
    await gate.gate.waitFor({ state: 'hidden' });
    assert.equal(await page.textContent('#profileName'), 'রহিম মিয়া');
    assert.equal(await gate.session(), 'active');

    await page.reload();
    await page.locator('#sidebar .navbtn').first().waitFor();
    await gate.gate.waitFor({ state: 'hidden' });
    assert.equal(await page.textContent('#profileName'), 'রহিম মিয়া');
  });

  test('a new window starts signed out with the number filled in', async () => {
    const other = await openApp(browser);
    const otherGate = new GatePage(other.page);
    await other.page.waitForFunction(() => document.getElementById('loginMobile').value !== '');
    assert.equal(await otherGate.isOpen(), true);
    assert.equal(await otherGate.loginMobile.inputValue(), '+8801712345678');
    await other.context.close();
  });

  test('logout brings the gate back and clears the session', async () => {
    await gate.logout();
    await gate.gate.waitFor({ state: 'visible' });
    assert.equal(await gate.session(), null);
    await page.reload();
    await page.locator('#sidebar .navbtn').first().waitFor();
    assert.equal(await gate.isOpen(), true);
  });

  test('registering again replaces the account: the old password stops working', async () => {
    await gate.register({ name: 'নতুন', mobile: '01812345678', password: 'new-pass' });
    await page.locator('#registerMessage', { hasText: 'Local registration সম্পন্ন।' }).waitFor();
    await gate.loginForm.waitFor({ state: 'visible' });
    await gate.signIn(owner.mobile, owner.password);
    await page.locator('#loginMessage', { hasText: 'Mobile বা Password সঠিক নয়' }).waitFor();
    await gate.signIn('01812345678', 'new-pass');
    await gate.gate.waitFor({ state: 'hidden' });
    assert.equal(await page.textContent('#profileName'), 'নতুন');
  });

  test('a number typed before the stored account is read stays as typed', async () => {
    const context = await browser.newContext();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await context.route('**/api/account', async (route) => {
      if (route.request().method() === 'GET') await held;
      await route.continue();
    });
    const early = await context.newPage();
    await enterApp(early);
    await waitForShell(early);
    await early.locator('#loginMobile').pressSequentially('0181');
    release();
    await early.locator('#profileName', { hasText: 'নতুন' }).waitFor();
    assert.equal(await early.inputValue('#loginMobile'), '0181');
    // Typed on to the end, the number signs in.
    await early.locator('#loginMobile').pressSequentially('2345678');
    await early.fill('#loginPassword', 'new-pass');
    await early.locator('#loginBtn').click();
    await early.locator('#authGate').waitFor({ state: 'hidden' });
    await context.close();
  });
});

// The sign-in gate as the user sees it.
export class GatePage {
  constructor(page) {
    this.page = page;
    this.gate = page.locator('#authGate');
    this.loginMessage = page.locator('#loginMessage');
    this.registerMessage = page.locator('#registerMessage');
    this.loginForm = page.locator('#loginForm');
    this.registerForm = page.locator('#registerForm');
    this.loginMobile = page.locator('#loginMobile');
  }

  async register({ name, mobile, password, confirm = password }) {
    await this.page.locator('[data-auth="register"]').click();
    await this.page.fill('#registerName', name);
    await this.page.fill('#registerMobile', mobile);
    await this.page.fill('#registerPassword', password);
    await this.page.fill('#registerConfirm', confirm);
    await this.registerForm.locator('[type="submit"]').click();
  }

  async signIn(mobile, password) {
    await this.page.locator('[data-auth="login"]').click();
    await this.page.fill('#loginMobile', mobile);
    await this.page.fill('#loginPassword', password);
    await this.page.locator('#loginBtn').click();
  }

  logout() {
    return this.page.locator('#logoutBtn').click();
  }

  isOpen() {
    return this.gate.isVisible();
  }

  session() {
    return this.page.evaluate(() => sessionStorage.getItem('kavrel_poultry_session_v1'));
  }
}

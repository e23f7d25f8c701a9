// The window around the pages: navigation, titles, brand bar, toast, dialog and footer.
export class ShellPage {
  constructor(page) {
    this.page = page;
    this.navButtons = page.locator('#sidebar .navbtn');
    this.activeNav = page.locator('#sidebar .navbtn.active');
    this.pageTitle = page.locator('#pageTitle');
    this.windowTitle = page.locator('#windowTitle');
    this.content = page.locator('#content');
    this.toast = page.locator('#toast');
    this.modal = page.locator('#modal');
    this.footerState = page.locator('#footerState');
    this.brandName = page.locator('#brandName');
    this.clock = page.locator('#clock');
  }

  open(pageId) {
    return this.page.locator(`#sidebar .navbtn[data-page="${pageId}"]`).click();
  }

  english() {
    return this.page.locator('#enBtn').click();
  }

  bengali() {
    return this.page.locator('#bnBtn').click();
  }

  quick(what) {
    return this.page.locator(`.quick [data-quick="${what}"]`).click();
  }

  navLabels() {
    return this.navButtons.locator('span:last-child').allTextContents();
  }

  /** Waits for the toast to show `text` and says whether it is an error toast. */
  async toastSays(text) {
    await this.page.locator('#toast:not(.hidden)', { hasText: text }).waitFor();
    return this.toast.evaluate((el) => el.classList.contains('error'));
  }

  async backup() {
    const download = this.page.waitForEvent('download');
    await this.page.locator('#backupBtn').click();
    return download;
  }

  restore(file) {
    return this.page.setInputFiles('#restoreInput', file);
  }
}

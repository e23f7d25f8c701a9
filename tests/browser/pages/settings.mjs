// The settings page: its form, logo picker, reset box and the demo reset button.
export class SettingsPage {
  constructor(page) {
    this.page = page;
    this.form = page.locator('#settingsForm');
    this.preview = page.locator('#settingsForm .settings-logo-preview');
    this.resetLogo = page.locator('#settingsForm [name="resetLogo"]');
    this.resetButton = page.locator('#resetBtn');
  }

  async open() {
    await this.page.locator('#sidebar .navbtn[data-page="settings"]').click();
    await this.form.waitFor();
  }

  input(name) {
    return this.form.locator(`[name="${name}"]`);
  }

  /** Fills the named fields, as text. */
  async fill(values) {
    for (const [name, value] of Object.entries(values)) await this.input(name).fill(String(value));
  }

  chooseLogo(file) {
    return this.page.setInputFiles('#settingsForm [name="logoFile"]', file);
  }

  /** Submits the form, whatever comes of it. */
  submit() {
    return this.form.locator('[type="submit"]').click();
  }

  /** Submits the form and waits until the save has drawn the page again, as only a successful one does. */
  async save() {
    await this.form.evaluate((f) => {
      f.dataset.submitted = '1';
    });
    await this.submit();
    await this.page.locator('#settingsForm:not([data-submitted])').waitFor();
  }
}

// The start page.
export function renderDashboard(c) {
  c.innerHTML = '';
}

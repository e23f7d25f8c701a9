// The sheds page.
export function renderSheds(c) {
  c.innerHTML = '';
}
export function shedForm() {}
export const shedRowActions = {};

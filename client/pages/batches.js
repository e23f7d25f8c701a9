// The batches page.
export function renderBatches(c) {
  c.innerHTML = '';
}
export function batchForm() {}
export const batchRowActions = {};

// The status areas around every page: footer state, right-panel summary and storage note.
export function updateStatusUI() {}

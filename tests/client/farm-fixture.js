// Tiny builders for farm documents in the page-logic tests.
import { COLLECTIONS } from '../../client/logic/document.js';
import { seed } from '../../client/logic/demo.js';

/** An empty farm with the demo settings, overlaid by the given collections and settings. */
export function farm(parts = {}, settings = {}) {
  const doc = { version: 1, settings: { ...seed().settings, ...settings } };
  for (const key of COLLECTIONS) doc[key] = [];
  return { ...doc, ...parts };
}

let next = 0;
export function batch(shedId, initialBirds, status = 'চলমান', extra = {}) {
  next += 1;
  return { id: `B-t${next}`, batchNo: `T-${next}`, shedId, initialBirds, status, startDate: '2026-09-01', ...extra };
}

export const daily = (batchId, date, mortality, cull = 0) => ({ id: `D-${batchId}-${date}`, batchId, date, mortality, cull });

/** Form values by field name, as FormData gives them (every value text). */
export const formOf = (values) => new Map(Object.entries(values).map(([k, v]) => [k, String(v)]));

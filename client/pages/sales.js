// Placeholder until the page is built.
import { empty } from '../ui/framework.js';

export function renderSales(c) {
  c.innerHTML = empty('এই পাতা শীঘ্রই আসছে');
}

export const saleRowActions = {};

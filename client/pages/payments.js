// Placeholder until the page is built.
import { empty } from '../ui/framework.js';

export function renderPayments(c) {
  c.innerHTML = empty('এই পাতা শীঘ্রই আসছে');
}

export const paymentRowActions = {};

// What several pages draw alike: figure cards, and cards of ruled lines with a label and a value.

/** Every figure card inside `within` as [label, value, line under it]. */
export function statCards(page, within = '#content') {
  return page.$$eval(`${within} .stat`, (cards) =>
    cards.map((c) => [...c.children].slice(0, 3).map((el) => el.textContent.trim())),
  );
}

/** The colour the value of the figure card labelled `label` is painted in, as written in its style. */
export function statColor(page, label) {
  return page.$$eval(
    '#content .stat',
    (cards, want) => cards.find((c) => c.children[0].textContent.trim() === want)?.children[1].style.color,
    label,
  );
}

/** The ruled lines of a card as [label, value] pairs. */
export function cardLines(card) {
  return card.evaluate((el) =>
    [...el.querySelectorAll('.reportline')].map((r) => [...r.children].map((c) => c.textContent.trim())),
  );
}

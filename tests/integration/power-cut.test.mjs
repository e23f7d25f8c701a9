// The real host killed with SIGKILL in the middle of saves, then started again over the same data:
// the farm on disk and the one served are always one whole document that was sent. The long run
// with farms up to 25 MB is tools/drills/power-cut.mjs (see tools/drills/README.md).
// Run inside tools/in-private-net: the fixed port belongs to this run alone.
import { test } from 'node:test';
import { powerCutDrill, syntheticFarm } from '../../tools/drills/power-cut.mjs';

test('a save killed while its body arrives, while it is written or between saves loses nothing', async (t) => {
  const documents = [
    { name: '3KB', bytes: syntheticFarm(3e3) },
    { name: '300KB', bytes: syntheticFarm(300e3) },
    { name: '2MB', bytes: syntheticFarm(2e6) },
  ];
  const figures = await powerCutDrill({ documents, kills: 24 });
  t.diagnostic(JSON.stringify(figures));
});

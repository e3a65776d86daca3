import assert from 'node:assert/strict';
import { test } from 'node:test';

import { inviteAddress } from './invite';

test('the invitation takes 192.168, then 10, then 172.16–31, then others, link-local last', () => {
  const u = (ip: string): string => `http://${ip}:7847`;
  const cases: Array<[string[], string | null]> = [
    [[], null],
    [[u('169.254.3.4'), u('203.0.113.9')], u('203.0.113.9')],
    [[u('172.17.0.1'), u('10.0.0.7'), u('192.168.1.20')], u('192.168.1.20')],
    [[u('172.17.0.1'), u('10.0.0.7')], u('10.0.0.7')],
    [[u('203.0.113.9'), u('172.31.255.1')], u('172.31.255.1')],
    // Just outside 172.16/12 and 192.168/16: ordinary addresses, in the host's order.
    [[u('172.32.0.1'), u('172.15.0.1'), u('192.169.0.1')], u('172.32.0.1')],
    [[u('169.254.3.4')], u('169.254.3.4')],
    // Equal ranks keep the order the host listed them in.
    [[u('192.168.5.5'), u('192.168.1.20')], u('192.168.5.5')],
  ];
  for (const [urls, expected] of cases) assert.equal(inviteAddress(urls), expected, urls.join(' '));
});

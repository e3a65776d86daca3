import assert from 'node:assert/strict';
import { test } from 'node:test';

import { readSendQueue, type QueuedSend } from './send-queue';

test('the queue gives each message as its text, and "join", "close" and the peers of "t" as their fields', () => {
  const cases: { text: string; sends: QueuedSend[] }[] = [
    { text: '', sends: [] },
    { text: '[]', sends: [] },
    {
      text: '[["join",3,"bv12345","g1","Ann \\"A\\"",true],["b",3,{"t":"s","w":[1,2]}],["close",3]]',
      sends: [
        { kind: 'join', serial: 3, room: 'bv12345', selfId: 'g1', name: 'Ann "A"', makeRoom: true },
        { kind: 'b', serial: 3, message: '{"t":"s","w":[1,2]}' },
        { kind: 'close', serial: 3 },
      ],
    },
    {
      // Brackets, braces and escaped quotes inside strings end nothing.
      text: '[["s",12,{"n":"]],[\\"}{"}],["r",12,"[\\\\"],["b",12,7]]',
      sends: [
        { kind: 's', serial: 12, message: '{"n":"]],[\\"}{"}' },
        { kind: 'r', serial: 12, message: '"[\\\\"' },
        { kind: 'b', serial: 12, message: '7' },
      ],
    },
    {
      // A targeted state send: its peers read, its message kept as text, brackets and all.
      text: '[["t",5,["g1","g2"],{"t":"s","w":[1,"]"]}],["t",5,[],7],["t",5,"g1",7],["t",5,["g1"]]]',
      sends: [
        { kind: 't', serial: 5, to: ['g1', 'g2'], message: '{"t":"s","w":[1,"]"]}' },
        { kind: 't', serial: 5, to: [], message: '7' },
      ],
    },
    {
      // What cannot be read is left out, the rest kept; a cut-off entry ends the reading.
      text: '[["zz",1,{}],["join",1,"room"],["close","1"],["s",2,{"a":1}],["b",2,{"unfinished":',
      sends: [{ kind: 's', serial: 2, message: '{"a":1}' }],
    },
    { text: '{"b":1}', sends: [] },
  ];
  for (const { text, sends } of cases) assert.deepEqual(readSendQueue(text), sends, text);
});

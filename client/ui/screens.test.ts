import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { FakeClock } from '../../tests/page/fake-clock';
import { defaultHud, type HudState, type MapChoice, type ShellApi, type ShellInfo } from '../shell-api';
import { MutatorCatalog } from './mutators';
import { ControlsEntry } from './options-model';
import { CodeCopiedFor, StillLookingAfter } from './lobby-model';
import { Screens } from './screens';

type Call = [string, ...unknown[]];

// The shell's rows carry a group and a blurb beside id and name.
type Row = MapChoice & { group: string; blurb: string };

const duelMaps: Row[] = [
  { id: 'duel', name: 'Crystal', group: 'start', blurb: 'The vault. Default arena.' },
  { id: 'random', name: 'Shuffle', group: 'start', blurb: 'A random arena.' },
  { id: 'floor-2', name: 'Moss', group: 'official', blurb: 'Official floor' },
  { id: 'floor-3', name: 'Ember', group: 'official', blurb: 'Pits wrap you back in' },
  { id: 'map-9', name: '<b>Mine</b>', group: 'yours', blurb: 'Your design' },
];
const ascentMaps: Row[] = [
  { id: 'tour', name: 'The climb', group: 'start', blurb: 'Five arenas. Clear every wave.' },
  { id: 'random', name: 'Shuffle', group: 'start', blurb: 'A random official floor.' },
  { id: 'floor-1', name: 'Crypt', group: 'official', blurb: 'Official floor' },
];

/** What the host answers to the page's two questions; a rejection stands for a failed request. */
interface HostAnswers {
  lanUrls?: () => Promise<string[] | null>;
  offersProgram?: () => Promise<boolean>;
}

function setup(info: Partial<ShellInfo> = {}, hud: Partial<HudState> = {}, host: HostAnswers = {}) {
  const calls: Call[] = [];
  const state: ShellInfo = {
    running: true,
    playMapId: 'duel',
    fromEditor: false,
    lastAiCount: 1,
    lastKillGoal: 10,
    rules: {},
    settings: { music: true, sfx: true, shake: true },
    canContinue: false,
    ...info,
  };
  const record =
    (name: string) =>
    (...args: unknown[]): void =>
      void calls.push([name, ...args]);
  const shell = new Proxy({} as ShellApi, {
    get(_, key: string) {
      if (key === 'info') return () => state;
      if (key === 'mapChoices') return (mode: string) => (mode === 'ascent' ? ascentMaps : duelMaps);
      if (key === 'defaultMapId') return (mode: string) => (mode === 'ascent' ? 'tour' : 'duel');
      // The settings and rules change in the record, as the core's do.
      if (key === 'setSetting') {
        return (name: string, on: boolean) => {
          record(key)(name, on);
          state.settings = { ...state.settings, [name]: on };
        };
      }
      if (key === 'setRule') {
        return (id: string, on: boolean) => {
          record(key)(id, on);
          state.rules = { ...state.rules, [id]: on };
        };
      }
      if (key === 'setRulesAll') {
        return (on: boolean) => {
          record(key)(on);
          state.rules = Object.fromEntries(MutatorCatalog.map((m) => [m.id, on]));
        };
      }
      return record(key);
    },
  });
  const clock = new FakeClock();
  const copies: string[] = [];
  const screens = new Screens({
    copyText: async (text) => {
      copies.push(text);
      throw new Error('denied');
    },
    later: (ms, fn) => void clock.setTimeout(fn, ms),
    origin: () => 'http://127.0.0.1:7847',
    lanUrls: host.lanUrls ?? (async () => ['http://172.17.0.1:7847', 'http://192.168.1.20:7847']),
    offersProgram: host.offersProgram ?? (async () => true),
  });
  screens.attach(shell);
  screens.markReady();
  screens.setHud({ ...defaultHud(), ...hud });
  const named = (name: string) => calls.filter((call) => call[0] === name);
  return { screens, calls, state, clock, copies, named, last: () => calls.at(-1) };
}

describe('main menu', () => {
  test('lists eight items without a stored climb and wraps from the first to "How to play"', () => {
    const { screens } = setup();
    assert.equal(screens.menuItems().length, 8);
    screens.move(-1);
    assert.equal(screens.menuItems()[screens.menuIndex()]?.id, 'how');
    screens.move(1);
    assert.equal(screens.menuIndex(), 0);
  });

  test('shows "Continue" second while a climb is stored; confirming it resumes the climb', () => {
    const { screens, last } = setup({ canContinue: true });
    const items = screens.menuItems();
    assert.equal(items.length, 9);
    assert.equal(items[1]?.id, 'continue');
    screens.move(-1);
    assert.equal(screens.menuItems()[screens.menuIndex()]?.id, 'how');
    screens.move(1);
    screens.move(1);
    screens.confirm();
    assert.deepEqual(last(), ['play', 'ascent', true]);
  });

  test('left and right change the difficulty within 1…10, not while a dialog is open', () => {
    const { screens, named } = setup({}, { difficulty: 9 });
    screens.horizontal(1, false);
    screens.horizontal(1, false);
    screens.bumper(-1);
    assert.deepEqual(named('setDifficulty'), [
      ['setDifficulty', 10],
      ['setDifficulty', 9],
    ]);
    screens.perform('join');
    screens.horizontal(-1, false);
    screens.bumper(-1);
    assert.equal(named('setDifficulty').length, 2);
  });

  test('nothing happens before the shell runs', () => {
    const { screens, calls, state } = setup({ running: false });
    screens.confirm();
    screens.perform('options');
    screens.setDifficulty(7);
    screens.toggleMusic();
    assert.deepEqual(calls, []);
    assert.equal(screens.dialog, null);
    state.running = true;
    screens.toggleMusic();
    assert.deepEqual(calls, [['unlock'], ['setSetting', 'music', false]]);
  });
});

describe('pickers', () => {
  test('the map picker starts on the current map, else the default, else the first row', () => {
    const cases: Array<[string, string, string]> = [
      ['duel-local', 'floor-3', 'floor-3'],
      ['duel-local', 'floor-5', 'duel'],
      ['ascent', 'duel', 'tour'],
      ['ascent', 'floor-1', 'floor-1'],
    ];
    for (const [mode, current, focused] of cases) {
      const { screens } = setup({ playMapId: current });
      screens.perform(mode as 'ascent');
      assert.equal(screens.dialog, 'map');
      assert.equal(screens.mapRows[screens.listFocus]?.id, focused, `${mode} on ${current}`);
    }
  });

  test('Ascent: taking a map plays the climb at once', () => {
    const { screens, calls } = setup();
    screens.perform('ascent');
    screens.move(1);
    screens.confirm();
    assert.deepEqual(calls, [['unlock'], ['play', 'ascent', false, 'random']]);
    assert.equal(screens.dialog, null);
  });

  test('Versus AI runs map → AI count → kill goal, focused on the stored choices', () => {
    const { screens, calls } = setup({ lastAiCount: 2, lastKillGoal: 15 });
    screens.perform('duel-ai');
    screens.move(1); // Shuffle
    screens.confirm();
    assert.equal(screens.dialog, 'ai');
    assert.equal(screens.listFocus, 1);
    screens.confirm();
    assert.equal(screens.dialog, 'goal');
    assert.equal(screens.listFocus, 2);
    screens.move(1);
    screens.confirm();
    assert.equal(screens.dialog, null);
    assert.deepEqual(calls, [
      ['unlock'],
      ['setAiCount', 2],
      ['setKillGoal', 25],
      ['play', 'duel-ai', false, 'random'],
    ]);
  });

  test('back paths: goal → AI count → map (on the chosen map) → closed', () => {
    const { screens } = setup({ lastAiCount: 1 });
    screens.perform('duel-ai');
    screens.move(2); // floor-2
    screens.confirm();
    screens.move(1);
    screens.confirm(); // 2 AI
    screens.back();
    assert.equal(screens.dialog, 'ai');
    assert.equal(screens.listFocus, 0, 'focus on the stored count');
    screens.back();
    assert.equal(screens.dialog, 'map');
    assert.equal(screens.mapRows[screens.listFocus]?.id, 'floor-2');
    screens.back();
    assert.equal(screens.dialog, null);
  });

  test('local duel goes from map to kill goal and back to the map; online hosts with map and goal', () => {
    const local = setup();
    local.screens.perform('duel-local');
    local.screens.takeMap('floor-3');
    assert.equal(local.screens.dialog, 'goal');
    assert.equal(local.screens.listFocus, 1);
    local.screens.back();
    assert.equal(local.screens.dialog, 'map');
    assert.equal(local.screens.mapRows[local.screens.listFocus]?.id, 'floor-3');

    const online = setup();
    online.screens.perform('duel-online');
    online.screens.takeMap('map-9');
    online.screens.takeKillGoal(5);
    assert.deepEqual(online.calls.slice(-2), [
      ['setKillGoal', 5],
      ['hostOnline', 'map-9', 5],
    ]);
  });

  test('picker rows are shown grouped, and up and down wrap over them', () => {
    const { screens } = setup({ playMapId: 'duel' });
    screens.perform('duel-local');
    assert.deepEqual(
      screens.mapRows.map((row) => row.group),
      ['start', 'start', 'official', 'official', 'yours'],
    );
    screens.move(-1);
    assert.equal(screens.mapRows[screens.listFocus]?.id, 'map-9');
    screens.move(1);
    assert.equal(screens.listFocus, 0);
  });
});

describe('join dialog', () => {
  test('joins only with five digits, then closes', () => {
    const { screens, named } = setup();
    screens.perform('join');
    screens.setJoinCode('12a34');
    screens.confirm();
    assert.equal(named('joinOnline').length, 0);
    assert.equal(screens.joinCode, '1234');
    screens.move(1);
    screens.setJoinCode('1234567');
    assert.equal(screens.joinCode, '12345');
    screens.confirm();
    assert.deepEqual(named('joinOnline'), [['joinOnline', '12345']]);
    assert.equal(screens.dialog, null);
  });
});

describe('options', () => {
  test('focus wraps over twenty mutators, the two switches, the two colour entries, "Enable all", "None" and "Controls"', () => {
    const { screens } = setup({}, { screen: 'options' });
    screens.move(-1);
    assert.equal(screens.listFocus, 26);
    screens.move(1);
    assert.equal(screens.listFocus, 0);
  });

  test('"Controls" opens the controls over the options; back returns to its entry', () => {
    const { screens } = setup({}, { screen: 'options' });
    screens.move(-1);
    screens.confirm();
    assert.equal(screens.context(), 'controls');
    screens.act('down', false); // the controls' own focus moves, the options' stays
    assert.equal(screens.listFocus, ControlsEntry);
    screens.act('back', false);
    assert.equal(screens.context(), 'options');
    assert.equal(screens.listFocus, ControlsEntry);
    // A screen change takes the controls away with the options.
    screens.move(-1);
    screens.move(1);
    screens.confirm();
    screens.setHud({ ...screens.hud, screen: 'menu' });
    screens.setHud({ ...screens.hud, screen: 'options' });
    assert.equal(screens.context(), 'options');
  });

  test('confirm flips the focused mutator or switch; "Enable all" and "None" switch every mutator', () => {
    const { screens, named } = setup({ rules: { storm: true } }, { screen: 'options' });
    screens.move(1);
    screens.confirm();
    assert.deepEqual(named('setRule'), [['setRule', 'storm', false]]);
    for (let i = 0; i < 19; i++) screens.move(1);
    assert.equal(screens.listFocus, 20);
    screens.confirm();
    screens.move(1);
    screens.confirm();
    screens.confirm();
    assert.deepEqual(named('setSetting'), [
      ['setSetting', 'rumble', false],
      ['setSetting', 'killReplay', false],
      ['setSetting', 'killReplay', true],
    ]);
    assert.equal(named('setRulesAll').length, 0);
    screens.move(1);
    screens.confirm();
    assert.deepEqual(named('setColourVision'), [['setColourVision', 'redGreen']]);
    screens.move(1);
    screens.confirm();
    assert.deepEqual(named('setSetting').at(-1), ['setSetting', 'shapeMarks', true]);
    screens.move(1);
    screens.confirm();
    assert.deepEqual(named('setRulesAll'), [['setRulesAll', true]]);
    assert.equal(Object.values(screens.rules).filter(Boolean).length, 20);
    screens.move(1);
    screens.confirm();
    assert.equal(Object.values(screens.rules).filter(Boolean).length, 0);
  });

  test('the switches and mutators show what the core\'s record holds, whoever changed it', () => {
    const { screens, state, named } = setup({ rules: { storm: true } }, { screen: 'options' });
    assert.deepEqual([screens.music, screens.setting('rumble'), screens.rules['storm']], [true, true, true]);
    // Changed behind the screens' back (another page of the same storage, a reset of the save).
    state.settings = { ...state.settings, music: false, rumble: false };
    state.rules = { storm: false };
    assert.deepEqual([screens.music, screens.setting('rumble'), screens.rules['storm']], [false, false, false]);
    screens.toggleMusic();
    screens.optionsEntry(MutatorCatalog.findIndex((m) => m.id === 'storm'));
    assert.deepEqual(named('setSetting'), [['setSetting', 'music', true]]);
    assert.deepEqual(named('setRule'), [['setRule', 'storm', true]]);
  });

  test('"Colour vision" steps through the palettes and round; "Shape marks" flips what the record shows', () => {
    const cases: [HudState['colourVision'], boolean, HudState['colourVision'], boolean][] = [
      ['default', false, 'redGreen', true],
      ['redGreen', true, 'blueYellow', false],
      ['blueYellow', false, 'default', true],
    ];
    for (const [vision, marks, next, flipped] of cases) {
      const { screens, named } = setup({}, { screen: 'options', colourVision: vision, shapeMarks: marks });
      screens.optionsEntry(22);
      screens.optionsEntry(23);
      assert.deepEqual(named('setColourVision'), [['setColourVision', next]], vision);
      assert.deepEqual(named('setSetting'), [['setSetting', 'shapeMarks', flipped]], vision);
      assert.equal(screens.listFocus, 23);
    }
  });

  test('the pad flips with left and right; the keyboard does not', () => {
    const { screens, named } = setup({}, { screen: 'options' });
    screens.horizontal(1, false);
    assert.equal(named('setRule').length, 0);
    screens.horizontal(1, true);
    assert.deepEqual(named('setRule'), [['setRule', 'crown', true]]);
  });
});

describe('match dialogs', () => {
  test('pause from the designer offers three actions; back and Start resume', () => {
    const { screens, calls } = setup({ fromEditor: true }, { screen: 'paused' });
    assert.deepEqual(
      screens.pauseActions().map((a) => a.label),
      ['Resume', 'Back to editor', 'Quit to menu'],
    );
    screens.move(-1);
    screens.confirm();
    screens.back();
    screens.start();
    assert.deepEqual(calls, [['leaveEditor'], ['resume'], ['resume']]);
  });

  test('results after a fatal fall offer Respawn, Retry floor and Menu; back goes to the menu', () => {
    const { screens, calls } = setup({}, { screen: 'results', mode: 'ascent', resultKey: 'fell' });
    assert.deepEqual(
      screens.resultActions().map((a) => a.label),
      ['Respawn', 'Retry floor', 'Menu'],
    );
    screens.confirm();
    screens.back();
    assert.deepEqual(calls, [['respawnHere'], ['toMenu']]);
    const duel = setup({}, { screen: 'results', mode: 'duel-ai', resultKey: 'win' });
    assert.deepEqual(
      duel.screens.resultActions().map((a) => a.label),
      ['Rematch', 'Menu'],
    );
  });

  test('online results offer a rematch only when one can happen', () => {
    const cases: Array<[string, Partial<HudState>, string[], string]> = [
      ['a match of the room', {}, ['Rematch', 'Menu'], 'retry'],
      ['the host has left', { netHostLeft: true }, ['Back to menu'], 'toMenu'],
      ['the host is alone', { netAlone: true }, ['Back to lobby', 'Menu'], 'retry'],
    ];
    for (const [name, fields, labels, first] of cases) {
      const { screens, calls } = setup({}, { screen: 'results', mode: 'duel-online', resultKey: 'left', ...fields });
      assert.deepEqual(
        screens.resultActions().map((a) => a.label),
        labels,
        name,
      );
      screens.confirm();
      assert.deepEqual(calls, [[first]], name);
    }
  });

  test('a screen change puts the list focus back to 0 and closes the menu dialogs', () => {
    const { screens } = setup({}, { screen: 'paused' });
    screens.move(1);
    assert.equal(screens.listFocus, 1);
    let changes = 0;
    screens.onScreenChange(() => changes++);
    screens.setHud({ ...screens.hud, screen: 'playing' });
    assert.equal(screens.listFocus, 0);
    assert.equal(changes, 1);
    screens.setHud({ ...screens.hud, screen: 'menu' });
    screens.perform('join');
    screens.setHud({ ...screens.hud, screen: 'lobby' });
    assert.equal(screens.dialog, null);
  });
});

describe('lobby', () => {
  test('confirm starts the match for the host only; back and Cancel leave', () => {
    const guest = setup({}, { screen: 'lobby', netRole: 'guest' });
    guest.screens.confirm();
    guest.screens.move(1);
    guest.screens.back();
    assert.deepEqual(guest.calls, [['toMenu']]);
    const host = setup({}, { screen: 'lobby', netRole: 'host' });
    host.screens.confirm();
    assert.deepEqual(host.calls, [['startOnline']]);
  });

  test('"Try again" hosts anew with the current map and goal, or joins the same code', () => {
    const host = setup({ playMapId: 'floor-2', lastKillGoal: 15 }, { screen: 'lobby', netRole: 'host', netStatus: 'failed' });
    host.screens.tryAgain();
    assert.deepEqual(host.calls, [['hostOnline', 'floor-2', 15]]);
    const guest = setup({}, { screen: 'lobby', netRole: 'guest', netStatus: 'failed', netCode: '40712' });
    guest.screens.tryAgain();
    assert.deepEqual(guest.calls, [['joinOnline', '40712']]);
  });

  test('copying the code shows the check mark for 1.6 s even when the clipboard refuses', async () => {
    const { screens, clock, copies } = setup({}, { screen: 'lobby', netRole: 'host', netCode: '55021' });
    screens.lobby.copyCode();
    await clock.advance(0);
    assert.deepEqual(copies, ['55021']);
    assert.equal(screens.lobby.codeCopied, true);
    await clock.advance(CodeCopiedFor - 600);
    screens.lobby.copyCode(); // a second copy restarts the time
    await clock.advance(600);
    assert.equal(screens.lobby.codeCopied, true, "the first copy's time is over, not the second's");
    await clock.advance(CodeCopiedFor - 600);
    assert.equal(screens.lobby.codeCopied, false);
  });

  test('a guest still finding its room after 20 s keeps its lobby and is told to check the code', async () => {
    const { screens, clock, calls } = setup({}, { screen: 'lobby', netRole: 'guest', netStatus: 'connecting', netCode: '31337' });
    await clock.advance(StillLookingAfter / 2);
    assert.equal(screens.lobby.stillLooking, false);
    screens.setHud({ ...screens.hud }); // the next HUD push of the same wait does not start it again
    await clock.advance(StillLookingAfter / 2);
    assert.equal(screens.lobby.stillLooking, true);
    assert.deepEqual(calls, [], 'nothing is cancelled');
    screens.setHud({ ...screens.hud, netStatus: 'connected' });
    assert.equal(screens.lobby.stillLooking, false);
    // A wait that ended before its 20 s says nothing.
    screens.setHud({ ...screens.hud, netStatus: 'connecting', netCode: '40000' });
    screens.setHud({ ...screens.hud, netStatus: 'connected' });
    await clock.advance(StillLookingAfter);
    assert.equal(screens.lobby.stillLooking, false);
  });

  test('only a guest still finding its room is told to check the code', async () => {
    const guest = { screen: 'lobby', netRole: 'guest', netCode: '31337' } as const;
    const cases: [string, Partial<HudState>, boolean][] = [
      ['finding', { ...guest, netStatus: 'connecting' }, true],
      ['seated through the relay', { ...guest, netStatus: 'connected', netDirect: false }, false],
      ['waiting for the next match', { ...guest, netStatus: 'connecting', netWaiting: true }, false],
      ['hosting', { screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '31337' }, false],
    ];
    for (const [label, hud, told] of cases) {
      const { screens, clock } = setup({}, hud);
      await clock.advance(StillLookingAfter);
      assert.equal(screens.lobby.stillLooking, told, label);
    }

    // Told already, then found: through the relay, or into a running match.
    for (const found of [{ netStatus: 'connected' }, { netWaiting: true }] as const) {
      const { screens, clock } = setup({}, { ...guest, netStatus: 'connecting' });
      await clock.advance(StillLookingAfter);
      assert.equal(screens.lobby.stillLooking, true);
      screens.setHud({ ...screens.hud, ...found });
      assert.equal(screens.lobby.stillLooking, false, JSON.stringify(found));
      await clock.advance(StillLookingAfter);
      assert.equal(screens.lobby.stillLooking, false, JSON.stringify(found));
    }
  });

  test('a join link opens the room of its digits; the host copies the link for this address', async () => {
    const cases: [string, string[][]][] = [
      ['?join=12a34-5', [['unlock'], ['joinOnline', '12345']]],
      ['?join=1234', []],
      ['?other=12345', []],
    ];
    for (const [search, expected] of cases) {
      const { screens, calls } = setup();
      screens.joinFromLink(search);
      assert.deepEqual(calls, expected, search);
    }
    const { screens, copies } = setup({}, { screen: 'lobby', netRole: 'host', netCode: '55021' });
    await screens.host.probe();
    assert.equal(screens.lobby.joinLink(), 'http://192.168.1.20:7847/?join=55021');
    screens.lobby.copyLink();
    await Promise.resolve();
    assert.deepEqual(copies, ['http://192.168.1.20:7847/?join=55021']);
    assert.equal(screens.lobby.linkCopied, true);
    assert.equal(screens.lobby.codeCopied, false);
  });
});

describe('what the host tells the page', () => {
  test('the network address: the best LAN address, else none for the menu and the page itself for links', async () => {
    const cases: Array<[string, HostAnswers, string | null, string]> = [
      ['listed', {}, 'http://192.168.1.20:7847', 'http://192.168.1.20:7847/?join=55021'],
      ['an empty list', { lanUrls: async () => [] }, null, 'http://127.0.0.1:7847/?join=55021'],
      ['no list (not the host)', { lanUrls: async () => null }, null, 'http://127.0.0.1:7847/?join=55021'],
      ['a failed request', { lanUrls: async () => Promise.reject(new Error('offline')) }, null, 'http://127.0.0.1:7847/?join=55021'],
    ];
    for (const [what, host, address, link] of cases) {
      const { screens } = setup({}, { screen: 'lobby', netRole: 'host', netCode: '55021' }, host);
      assert.equal(screens.host.networkAddress(), null, `${what}: nothing before the answer`);
      await screens.host.probe();
      assert.equal(screens.host.networkAddress(), address, what);
      assert.equal(screens.lobby.joinLink(), link, what);
    }
  });

  test('the download row goes only when "/Belvane.exe" turns out to be the page', async () => {
    const cases: Array<[string, HostAnswers, boolean]> = [
      ['the program', {}, true],
      ['the page', { offersProgram: async () => false }, false],
      ['a failed request', { offersProgram: async () => Promise.reject(new Error('offline')) }, true],
    ];
    for (const [what, host, offered] of cases) {
      const { screens } = setup({}, {}, host);
      assert.equal(screens.host.programOffered, true, `${what}: the first paint shows the row`);
      await screens.host.probe();
      assert.equal(screens.host.programOffered, offered, what);
    }
  });
});

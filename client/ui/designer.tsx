// The designer panel over the canvas: the top bar, the tool column, the status text and the
// inspector with the arenas list. Every control calls one step of the panel's model; the values
// shown come from the model's own fields or from the editor's state read at each draw. Names
// from the library are rendered as text.
import type { JSX } from 'preact';

import type { DesignerState } from '../shell-api';
import { platLine, statusLine, type DesignerPanel } from './designer-panel';
import {
  BinIcon,
  ClipboardIcon,
  CopyIcon,
  FlipIcon,
  GridIcon,
  PlayIcon,
  RedoIcon,
  SaveIcon,
  SquareIcon,
  UndoIcon,
} from './icons';
import { capitalized, DesignerHelp, EnemyStampKinds, PlatformKinds, playerColor, ToolPalette } from './tables';

function on(chosen: boolean, base = 'dbtn'): string {
  return chosen ? `${base} on` : base;
}

function TopBar(props: { panel: DesignerPanel; state: DesignerState }): JSX.Element {
  const { panel, state } = props;
  return (
    <div class="designer-top dpanel">
      <input
        class="designer-name"
        type="text"
        aria-label="Arena name"
        maxLength={64}
        value={panel.nameText}
        onInput={(e) => panel.setName((e.currentTarget as HTMLInputElement).value)}
      />
      <button type="button" class="dbtn" onClick={() => panel.cycleBg()}>
        {state.bg}
      </button>
      <button type="button" class="dbtn" onClick={() => panel.cycleTheme()}>
        Theme {(((state.theme % 5) + 5) % 5) + 1}
      </button>
      <button type="button" class={on(panel.wrapY)} aria-pressed={panel.wrapY} onClick={() => panel.toggleWrap()}>
        Wrap Y
      </button>
      <button type="button" class={on(state.mirror)} aria-pressed={state.mirror} onClick={() => panel.toggleMirror()}>
        Mirror draw
      </button>
      <span class="designer-icons">
        <button
          type="button"
          class={on(state.showGrid, 'dbtn icon-only')}
          aria-label="Toggle grid"
          aria-pressed={state.showGrid}
          onClick={() => panel.toggleGrid()}
        >
          <GridIcon size={16} />
        </button>
        <button type="button" class="dbtn icon-only" aria-label="Undo" onClick={() => panel.undo()}>
          <UndoIcon size={16} />
        </button>
        <button type="button" class="dbtn icon-only" aria-label="Redo" onClick={() => panel.redo()}>
          <RedoIcon size={16} />
        </button>
        <button
          type="button"
          class={`dbtn icon-only${panel.saved ? ' saved' : ''}`}
          aria-label="Save arena"
          onClick={() => panel.save()}
        >
          <SaveIcon size={16} />
        </button>
      </span>
      <span class="designer-play">
        <button type="button" class="dbtn on" onClick={() => panel.play('duel-local')}>
          <PlayIcon size={12} /> Duel
        </button>
        <button type="button" class="dbtn" onClick={() => panel.play('ascent')}>
          Hunt
        </button>
        <button type="button" class="dbtn" onClick={() => panel.menu()}>
          Menu
        </button>
      </span>
    </div>
  );
}

function Tools(props: { panel: DesignerPanel; state: DesignerState }): JSX.Element {
  const { panel, state } = props;
  return (
    <div class="designer-tools dpanel">
      <p class="dhead">Tools</p>
      <div class="tool-list">
        {ToolPalette.map((tool, i) => (
          <button
            key={tool.id}
            type="button"
            class={on(panel.tool === tool.id, 'dbtn tool')}
            aria-pressed={panel.tool === tool.id}
            onClick={() => panel.setTool(tool.id)}
          >
            <span>{tool.label}</span>
            <span class="tool-key">{i + 1}</span>
          </button>
        ))}
      </div>
      <p class="dhead">Hunt wave</p>
      <div class="wave-row">
        {[0, 1, 2].map((n) => (
          <button
            key={n}
            type="button"
            class={on(panel.wave === n)}
            aria-pressed={panel.wave === n}
            onClick={() => panel.setWave(n)}
          >
            {n + 1}
          </button>
        ))}
      </div>
      {panel.tool === 'spawn' ? (
        <div class="slot-row">
          {[0, 1, 2, 3].map((slot) => {
            const color = playerColor(slot).hex;
            const chosen = state.spawnSlot === slot;
            return (
              <button
                key={slot}
                type="button"
                class="dbtn slot"
                aria-pressed={chosen}
                style={
                  chosen
                    ? { background: color, borderColor: color, color: '#081014' }
                    : { background: 'transparent', borderColor: color, color }
                }
                onClick={() => panel.setSpawnSlot(slot)}
              >
                P{slot + 1}
              </button>
            );
          })}
        </div>
      ) : null}
      {panel.tool === 'enemy' ? (
        <div class="kind-grid">
          {EnemyStampKinds.map((kind) => (
            <button
              key={kind}
              type="button"
              class={on(state.enemyKind === kind)}
              aria-pressed={state.enemyKind === kind}
              onClick={() => panel.setEnemyKind(kind)}
            >
              {capitalized(kind)}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

function Inspector(props: { panel: DesignerPanel; state: DesignerState }): JSX.Element {
  const { panel, state } = props;
  const plat = state.plat;
  return (
    <div class="dpanel inspect">
      <p class="dhead">Inspect</p>
      {plat ? (
        <div class="inspect-plat">
          <p class="plat-line">{platLine(plat)}</p>
          <div class="kind-row">
            {PlatformKinds.map((kind) => (
              <button
                key={kind}
                type="button"
                class={on(plat.kind === kind)}
                aria-pressed={plat.kind === kind}
                onClick={() => panel.setPlatKind(kind)}
              >
                {capitalized(kind)}
              </button>
            ))}
          </div>
          <div class="kind-row">
            <button
              type="button"
              class={on(plat.trap === 'crack')}
              aria-pressed={plat.trap === 'crack'}
              onClick={() => panel.toggleTrap('crack')}
            >
              Crack
            </button>
            <button
              type="button"
              class={on(plat.trap === 'nova')}
              aria-pressed={plat.trap === 'nova'}
              onClick={() => panel.toggleTrap('nova')}
            >
              Nova
            </button>
            <button type="button" class="dbtn icon-only" aria-label="Duplicate" onClick={() => panel.duplicate()}>
              <CopyIcon size={15} />
            </button>
          </div>
        </div>
      ) : (
        <p class="dnote">Select a piece to edit material and traps.</p>
      )}
      <div class="action-grid">
        <button type="button" class="dbtn" onClick={() => panel.flip()}>
          <FlipIcon size={14} /> Flip
        </button>
        <button type="button" class="dbtn" onClick={() => panel.fillFloor()}>
          <SquareIcon size={14} /> Floor
        </button>
        <button type="button" class="dbtn" onClick={() => panel.copy()}>
          <ClipboardIcon size={14} />
          {panel.copied ? 'Copied' : 'Copy'}
        </button>
        <button type="button" class="dbtn" onClick={() => panel.paste()}>
          <ClipboardIcon size={14} /> Paste
        </button>
      </div>
      <div class="issues">
        {state.issues.length === 0 ? (
          <p class="issue ready">Ready to play</p>
        ) : (
          state.issues.map((issue) => (
            <p key={issue} class="issue">
              {issue}
            </p>
          ))
        )}
      </div>
    </div>
  );
}

function Arenas(props: { panel: DesignerPanel }): JSX.Element {
  const { panel } = props;
  return (
    <div class="dpanel arenas">
      <p class="dhead arenas-head">
        <span>Arenas</span>
        <button type="button" class="link" onClick={() => panel.newArena()}>
          New
        </button>
      </p>
      <div class="arena-list">
        {panel.templates.map((t) => (
          <button key={`t-${t.id}`} type="button" class="arena-row" onClick={() => panel.openTemplate(t.id, t.name)}>
            {t.name}
          </button>
        ))}
        {panel.maps.length === 0 ? (
          <p class="dnote">Nothing saved yet. Draw, then tap Save.</p>
        ) : (
          panel.maps.map((m) => (
            <div key={`m-${m.id}`} class="arena-saved">
              <button type="button" class="arena-row" data-map={m.id} onClick={() => panel.openMap(m.id, m.name)}>
                {m.name}
              </button>
              <button
                type="button"
                class="dbtn icon-only bin"
                aria-label={`Delete ${m.name}`}
                onClick={() => panel.deleteMap(m.id)}
              >
                <BinIcon size={14} />
              </button>
            </div>
          ))
        )}
      </div>
    </div>
  );
}

export function Designer(props: { panel: DesignerPanel }): JSX.Element {
  const panel = props.panel;
  const state = panel.state();
  return (
    <div class="designer">
      <TopBar panel={panel} state={state} />
      <div class="designer-bottom">
        <Tools panel={panel} state={state} />
        <div class="designer-status" aria-live="polite">
          <p class="status-line">{statusLine(state, panel.saved)}</p>
          <p class="status-help">{DesignerHelp}</p>
        </div>
        <div class="designer-side">
          <Inspector panel={panel} state={state} />
          <Arenas panel={panel} />
        </div>
      </div>
    </div>
  );
}

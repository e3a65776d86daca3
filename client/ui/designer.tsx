// The designer panel over the canvas: the top bar, the tool column, the inspector with the
// arenas list, and between them the stage, the free part of the screen where the core draws the
// arena (the panel reports its place on every layout change, so no control ever covers the
// arena). Under the stage the status text and the notices. Every control calls one step of the
// panel's model; the values shown come from the model's own fields or from the editor's state
// read at each draw. Names from the library are rendered as text.
import type { JSX, RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import type { DesignerState, SlotLook } from '../shell-api';
import { platLine, statusLine, type DesignerPanel } from './designer-panel';
import {
  BinIcon,
  ClipboardIcon,
  CopyIcon,
  DownloadIcon,
  FlipIcon,
  GridIcon,
  PlayIcon,
  RedoIcon,
  SaveIcon,
  SquareIcon,
  UndoIcon,
} from './icons';
import { QrCode } from './qr-code';
import { capitalized, DesignerHelp, EnemyStampKinds, PlatformKinds, ToolPalette } from './tables';

/** Longer links get no QR code: past this, its squares are too small to scan off a screen. */
export const QrMaxChars = 1200;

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
      <button type="button" class="dbtn" title="Background" onClick={() => panel.cycleBg()}>
        {state.bg}
      </button>
      <button type="button" class="dbtn" title="Platform colours" onClick={() => panel.cycleTheme()}>
        Theme {(((state.theme % 5) + 5) % 5) + 1}
      </button>
      <button
        type="button"
        class={on(panel.wrapY)}
        aria-pressed={panel.wrapY}
        title="Falling through the floor comes back in at the top"
        onClick={() => panel.toggleWrap()}
      >
        Wrap Y
      </button>
      <button
        type="button"
        class={on(state.mirror)}
        aria-pressed={state.mirror}
        title="Mirror draw (X)"
        onClick={() => panel.toggleMirror()}
      >
        Mirror draw
      </button>
      <span class="designer-icons">
        <button
          type="button"
          class={on(state.showGrid, 'dbtn icon-only')}
          aria-label="Toggle grid"
          aria-pressed={state.showGrid}
          title="Toggle grid (G)"
          onClick={() => panel.toggleGrid()}
        >
          <GridIcon size={16} />
        </button>
        <button type="button" class="dbtn icon-only" aria-label="Undo" title="Undo (Ctrl+Z)" onClick={() => panel.undo()}>
          <UndoIcon size={16} />
        </button>
        <button
          type="button"
          class="dbtn icon-only"
          aria-label="Redo"
          title="Redo (Ctrl+Y or Ctrl+Shift+Z)"
          onClick={() => panel.redo()}
        >
          <RedoIcon size={16} />
        </button>
        <button
          type="button"
          class={`dbtn icon-only${panel.saved ? ' saved' : ''}`}
          aria-label="Save arena"
          title="Save arena"
          onClick={() => panel.save()}
        >
          <SaveIcon size={16} />
        </button>
      </span>
      <span class="designer-play">
        <button
          type="button"
          class="dbtn on"
          title="Save, then play a duel (pad: Start plays at once)"
          onClick={() => panel.play('duel-local')}
        >
          <PlayIcon size={12} /> Duel
        </button>
        <button type="button" class="dbtn" title="Save, then hunt its waves" onClick={() => panel.play('ascent')}>
          Hunt
        </button>
        <button type="button" class="dbtn" title="Back to the menu (Esc, pad: B)" onClick={() => panel.menu()}>
          Menu
        </button>
      </span>
    </div>
  );
}

function toolTitle(label: string, key: number): string {
  return label === 'Erase' ? `Erase (${key}; right-click erases with any tool)` : `${label} (${key})`;
}

function Tools(props: { panel: DesignerPanel; state: DesignerState; palette: SlotLook[] }): JSX.Element {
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
            title={toolTitle(tool.label, i + 1)}
            onClick={() => panel.setTool(tool.id)}
          >
            <span>{tool.label}</span>
            <span class="tool-key">{i + 1}</span>
          </button>
        ))}
      </div>
      <div class="wave-block">
        <p class="dhead wave-head">Hunt wave</p>
        <div class="wave-row">
          {[0, 1, 2].map((n) => (
            <button
              key={n}
              type="button"
              class={on(panel.wave === n)}
              aria-pressed={panel.wave === n}
              title={`Wave ${n + 1} (9 or comma: previous, period: next)`}
              onClick={() => panel.setWave(n)}
            >
              {n + 1}
            </button>
          ))}
        </div>
      </div>
      {panel.tool === 'spawn' ? (
        <div class="slot-row">
          {[0, 1, 2, 3].map((slot) => {
            const color = (props.palette[slot] ?? props.palette[0])?.hex ?? 'var(--fg)';
            const chosen = state.spawnSlot === slot;
            return (
              <button
                key={slot}
                type="button"
                class="dbtn slot"
                aria-pressed={chosen}
                title={`P${slot + 1} ([ or −: previous, ] or =: next)`}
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
  const fileInput = useRef<HTMLInputElement>(null);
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
              title="Crumbles under a fighter"
              onClick={() => panel.toggleTrap('crack')}
            >
              Crack
            </button>
            <button
              type="button"
              class={on(plat.trap === 'nova')}
              aria-pressed={plat.trap === 'nova'}
              title="Bursts when stood on"
              onClick={() => panel.toggleTrap('nova')}
            >
              Nova
            </button>
            <button
              type="button"
              class="dbtn icon-only"
              aria-label="Duplicate"
              title="Duplicate (Ctrl+D; Alt-drag copies)"
              onClick={() => panel.duplicate()}
            >
              <CopyIcon size={15} />
            </button>
          </div>
        </div>
      ) : (
        <p class="dnote">Select a piece to edit material and traps.</p>
      )}
      <div class="action-grid">
        <button type="button" class="dbtn" title="Flip the arena (Ctrl+M)" onClick={() => panel.flip()}>
          <FlipIcon size={14} /> Flip
        </button>
        <button type="button" class="dbtn" title="Lay one floor across the bottom" onClick={() => panel.fillFloor()}>
          <SquareIcon size={14} /> Floor
        </button>
        <button type="button" class="dbtn" title="Copy the arena as text" onClick={() => panel.copy()}>
          <ClipboardIcon size={14} />
          {panel.copied ? 'Copied' : 'Copy'}
        </button>
        <button type="button" class="dbtn" title="Paste an arena text" onClick={() => panel.paste()}>
          <ClipboardIcon size={14} /> Paste
        </button>
      </div>
      <div class="travel-row">
        <button type="button" class="dbtn" title="A link and QR code that open this arena" onClick={() => void panel.share()}>
          Share
        </button>
        <button type="button" class="dbtn" title="Download the arena as a .json file" onClick={() => panel.exportFile()}>
          <DownloadIcon size={14} /> Export
        </button>
        <button type="button" class="dbtn" title="Open an exported .json file" onClick={() => fileInput.current?.click()}>
          Import
        </button>
        <input
          ref={fileInput}
          class="designer-file"
          type="file"
          accept=".json,application/json,text/plain"
          aria-label="Arena file to import"
          tabIndex={-1}
          onChange={(e) => {
            const input = e.currentTarget as HTMLInputElement;
            const file = input.files?.[0];
            input.value = '';
            if (file) void panel.importFile(file);
          }}
        />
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
        <button type="button" class="link" title="A blank arena (Undo brings this one back)" onClick={() => panel.newArena()}>
          New
        </button>
      </p>
      <div class="arena-list">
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
                title={`Delete ${m.name}`}
                onClick={() => panel.deleteMap(m.id)}
              >
                <BinIcon size={14} />
              </button>
            </div>
          ))
        )}
        <p class="arena-group">Templates</p>
        {panel.templates.map((t) => (
          <button key={`t-${t.id}`} type="button" class="arena-row template" onClick={() => panel.openTemplate(t.id, t.name)}>
            {t.name}
          </button>
        ))}
      </div>
    </div>
  );
}

function Status(props: { panel: DesignerPanel; state: DesignerState }): JSX.Element {
  const { panel, state } = props;
  const notice = panel.notice;
  return (
    <div class="designer-status" aria-live="polite">
      {notice ? (
        <p class="designer-notice dpanel">
          <span>{notice.text}</span>
          {notice.action ? (
            <>
              {' · '}
              <button type="button" class="link" onClick={() => notice.action?.run()}>
                {notice.action.label}
              </button>
            </>
          ) : null}
        </p>
      ) : null}
      <p class="status-line">{statusLine(state, panel.saved)}</p>
      <p class="status-help">{DesignerHelp}</p>
    </div>
  );
}

function ShareBox(props: { panel: DesignerPanel; link: string }): JSX.Element {
  const { panel, link } = props;
  const field = useRef<HTMLInputElement>(null);
  // The link comes up selected, ready to be copied by hand where the clipboard is refused.
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [link]);
  return (
    <div
      class="designer-share-backdrop"
      onKeyDown={(e) => {
        // Escape closes the box, not the designer behind it.
        if (e.key === 'Escape') {
          e.preventDefault();
          panel.closeShare();
        }
      }}
    >
      <div class="designer-share dpanel" role="dialog" aria-label="Share arena">
        <p class="dhead">Share arena</p>
        {link.length <= QrMaxChars ? (
          <QrCode class="share-qr" text={link} label="QR code of the share link" />
        ) : (
          <p class="dnote">Too much arena for a QR code: send the link, or Export the file.</p>
        )}
        <input
          ref={field}
          class="share-link"
          type="text"
          readOnly
          aria-label="Share link"
          value={link}
          onFocus={(e) => (e.currentTarget as HTMLInputElement).select()}
        />
        <p class="share-hint">Anyone who opens it gets this arena in their designer. Nothing is stored on the host.</p>
        <div class="share-actions">
          <button type="button" class="dbtn on" onClick={() => panel.copyShareLink()}>
            <CopyIcon size={14} /> Copy link
          </button>
          <button type="button" class="dbtn" onClick={() => panel.closeShare()}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}

/** Tells the panel where the stage lies on the canvas whenever the layout changes. */
function useStageReport(panel: DesignerPanel): RefObject<HTMLDivElement | null> {
  const stage = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = stage.current;
    if (!element) return undefined;
    const report = (): void => {
      const canvas = document.getElementById('game')?.getBoundingClientRect();
      const r = element.getBoundingClientRect();
      panel.setArea(r.left - (canvas?.left ?? 0), r.top - (canvas?.top ?? 0), r.width, r.height);
    };
    report();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(report) : null;
    observer?.observe(element);
    window.addEventListener('resize', report);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', report);
    };
  }, [panel]);
  return stage;
}

/** `palette` colours the spawn slots as the arena shows them. */
export function Designer(props: { panel: DesignerPanel; palette: SlotLook[] }): JSX.Element {
  const panel = props.panel;
  const state = panel.state();
  const stage = useStageReport(panel);
  return (
    <div class="designer">
      <TopBar panel={panel} state={state} />
      <Tools panel={panel} state={state} palette={props.palette} />
      <div class="designer-stage" ref={stage} />
      <Status panel={panel} state={state} />
      <div class="designer-side">
        <Inspector panel={panel} state={state} />
        <Arenas panel={panel} />
      </div>
      {panel.shareLink ? <ShareBox panel={panel} link={panel.shareLink} /> : null}
    </div>
  );
}

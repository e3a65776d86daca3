// The main menu: header (with the host's network address once known), the menu items, the
// download row (gone where the host does not offer the program), AI difficulty, sound and shake
// switches and the footer. Served already in the page; its parts enter one after another once
// the client is ready.
import type { CSSProperties, JSX } from 'preact';

import { localDuelLine, padFooterLine } from './control-texts';
import { BoltIcon, DownloadIcon, GamepadIcon, PlayIcon, SpeakerIcon, WifiIcon } from './icons';
import { padLabel } from './format';
import { hoverFocus } from './rows';
import type { Screens } from './screens';

/** Position in the staggered entrance. */
const order = (i: number): CSSProperties => ({ '--i': String(i) });

export function Menu(props: { screens: Screens; active: boolean }): JSX.Element {
  const s = props.screens;
  const items = s.menuItems();
  const focus = s.menuIndex();
  const pads = Math.max(s.hud.pads, s.padCount);
  const after = 4 + items.length;
  const network = s.host.networkAddress();
  return (
    <main class={`menu${s.ready ? ' ready' : ''}`} aria-hidden={props.active ? undefined : 'true'}>
      <div class="menu-grid">
        <header class="menu-head">
          <p class="kicker enter" style={order(0)}>
            Archer arena
          </p>
          <h1 class="menu-title enter" style={order(1)}>
            Belvane
          </h1>
          <p class="chip enter" style={order(2)}>
            <GamepadIcon size={16} />
            <span>{padLabel(pads)}</span>
          </p>
          <p class="tagline enter" style={order(3)}>
            Triple jump. Wall jump. Leave any edge and you wrap to the other side. Host a 5-digit code
            and duel a friend.
          </p>
          {network ? (
            <p class="lan-line enter" style={order(3)}>
              <WifiIcon size={14} />
              <span>Play on your network</span>
              <span class="lan-address">{network}</span>
            </p>
          ) : null}
        </header>
        <nav class="menu-items" aria-label="Main menu">
          {items.map((item, i) => (
            <button
              key={item.id}
              type="button"
              class={`row menu-item enter${i === focus ? ' focused' : ''}`}
              style={order(4 + i)}
              data-id={item.id}
              onMouseMove={hoverFocus(() => s.focusMenu(i))}
              onClick={() => {
                s.focusMenu(i);
                s.perform(item.id);
              }}
            >
              <span class="row-text">
                <span class="row-label display">{item.label}</span>
                <span class="row-blurb">
                  {item.id === 'duel-local' ? localDuelLine(s.controls.controls, s.controls.layout) : item.description}
                </span>
              </span>
              <PlayIcon class="row-play" />
            </button>
          ))}
        </nav>
        <section class="menu-extras">
          {s.host.programOffered ? (
            <a class="download enter" style={order(after)} href="/Belvane.exe" download="Belvane.exe">
              <DownloadIcon />
              <span class="row-text">
                <span class="download-title">Download for Windows</span>
                <span class="row-blurb">Belvane.exe — play offline, or host on your Wi-Fi.</span>
              </span>
            </a>
          ) : null}
          <div class="difficulty enter" style={order(after + 1)}>
            <div class="difficulty-head">
              <span class="difficulty-label">AI difficulty</span>
              <span class="difficulty-value display">{s.difficulty}</span>
            </div>
            <input
              class="slider"
              style={`--fill: ${((s.difficulty - 1) / 9) * 100}%`}
              type="range"
              min="1"
              max="10"
              step="1"
              value={s.difficulty}
              aria-label="AI difficulty"
              onInput={(event) => s.setDifficulty(Number(event.currentTarget.value))}
            />
            <div class="slider-ends">
              <span>1 calm</span>
              <span>10 brutal</span>
            </div>
          </div>
          <div class="switches enter" style={order(after + 2)}>
            <button
              type="button"
              class="icon-button"
              aria-label={s.music ? 'Mute music' : 'Unmute music'}
              onClick={() => s.toggleMusic()}
            >
              <SpeakerIcon on={s.music} />
            </button>
            <button
              type="button"
              class={`icon-button${s.shake ? ' on' : ''}`}
              aria-label="Toggle screen shake"
              aria-pressed={s.shake ? 'true' : 'false'}
              onClick={() => s.toggleShake()}
            >
              <BoltIcon />
            </button>
          </div>
          <p class="footer enter" style={order(after + 3)}>
            Best {s.hud.best} · Xbox: D-pad move, A select, bumpers change AI. {padFooterLine(s.controls.controls)}
          </p>
        </section>
      </div>
    </main>
  );
}

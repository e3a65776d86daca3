// The match HUD: floor, score with combo and streak, the crown's clock, hearts per fighter, the
// pause button, kill counts or arrow chips along the bottom, and online how each other page is
// reached (and through which relay, when one carries the match) and a note while a peer is
// quiet; a page that watches a match without a seat gets its line and no pause button. Plus the
// banner, in the colour of the archer it is about.
import type { JSX } from 'preact';

import type { Fighter, HudState, NetLink, SlotLook } from '../shell-api';
import { clockLine, linkLine, lobbyPathLine, matchNetNotice } from './format';
import { PauseIcon } from './icons';
import type { Screens } from './screens';
import { SlotMark } from './shape-mark';
import { ArrowLabels, slotLook } from './tables';

/** The fighters shown, or player 1 alone from the p1 fields when the list is empty. */
export function shownFighters(hud: HudState): Fighter[] {
  if (hud.fighters.length > 0) return hud.fighters;
  return [
    {
      slot: 0,
      hp: hud.p1hp,
      max: hud.p1max,
      stocks: hud.p1stocks,
      kills: 0,
      arrow: hud.p1arrow,
      you: true,
      left: false,
    },
  ];
}

function Hearts(props: { fighter: Fighter; look: SlotLook; marks: boolean }): JSX.Element {
  const { fighter, look } = props;
  const max = Math.max(0, Math.floor(fighter.max));
  const hp = Math.max(0, Math.min(max, Math.floor(fighter.hp)));
  return (
    <div
      class={`hearts${max > 6 ? ' small' : ''}`}
      style={{ '--heart': look.heart }}
      data-slot={fighter.slot}
      aria-label={`${look.name}: ${hp} of ${max}`}
    >
      <SlotMark look={look} shown={props.marks} size="0.85rem" />
      {Array.from({ length: max }, (_, i) => (
        <span key={i} class={`pip${i < hp ? ' full' : ''}`} />
      ))}
    </div>
  );
}

function BottomItem(props: { fighter: Fighter; killGoal: number; look: SlotLook; marks: boolean }): JSX.Element {
  const { fighter } = props;
  const color = props.look;
  if (props.killGoal > 0) {
    return (
      <span class="kill-count display" style={{ color: color.hex }} data-slot={fighter.slot}>
        <SlotMark look={color} shown={props.marks} size="0.45em" />
        <span class="pop" key={fighter.kills}>
          {fighter.kills}
        </span>
      </span>
    );
  }
  const arrow = ArrowLabels[fighter.arrow] ?? { label: fighter.arrow, color: 'var(--fg)' };
  return (
    <div class="arrow-chip" style={{ '--c': color.hex, '--rgb': color.rgb }} data-slot={fighter.slot}>
      <span class="arrow-chip-name">
        <SlotMark look={color} shown={props.marks} />
        {color.name}
        {fighter.you ? ' · you' : ''}
      </span>
      <span class="arrow-chip-kind" style={{ color: arrow.color }}>
        {arrow.label}
      </span>
    </div>
  );
}

/** The other pages of an online match: each one's colour and how well it is reached. */
export function Links(props: { links: NetLink[]; hud: HudState }): JSX.Element {
  return (
    <p class="hud-links" aria-label="Connection">
      {props.links.map((link, i) => {
        const line = linkLine(link);
        const color = link.slot >= 0 ? slotLook(props.hud, link.slot) : null;
        return (
          <span key={i} class={`link link-${line.quality}`} data-slot={link.slot}>
            {color && props.hud.shapeMarks ? (
              <SlotMark look={color} shown />
            ) : (
              <span class="dot" style={{ background: color ? color.hex : 'var(--muted)' }} />
            )}
            {line.text}
          </span>
        );
      })}
    </p>
  );
}

/** During play, the lobby's connection line when a relay carries the match (its extra delay
 * has a cause the player can see); nothing while the link is direct. */
function RelayLine(props: { hud: HudState }): JSX.Element | null {
  const { hud } = props;
  const path = lobbyPathLine(hud)?.path;
  if (!path || (hud.netDirect && !hud.netTurn)) return null;
  return <p class="hud-path">{path}</p>;
}

export function Hud(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const hud = s.hud;
  const fighters = shownFighters(hud);
  const netNotice = matchNetNotice(hud);
  return (
    <div class="hud">
      {netNotice ? (
        <p class="hud-box hud-net-notice" role="status">
          {netNotice}
        </p>
      ) : null}
      {hud.netWatching ? (
        <p class="hud-box hud-watching" role="status">
          {WatchingLine}
        </p>
      ) : null}
      <div class="hud-box hud-score">
        <p class="hud-floor">{hud.floorName || 'Arena'}</p>
        <p class="hud-line display">
          <span class="score">{hud.score}</span>
          {hud.combo > 1 ? (
            <span class="combo pop" key={`c${hud.combo}`}>
              x{hud.combo}
            </span>
          ) : null}
          {hud.streak > 1 ? (
            <span class="streak pop" key={`s${hud.streak}`}>
              s{hud.streak}
            </span>
          ) : null}
        </p>
        {hud.showClock ? <p class="hud-clock">{clockLine(hud.clock, hud.sudden)}</p> : null}
        {hud.mode === 'duel-online' && hud.netLinks.length > 0 ? <Links links={hud.netLinks} hud={hud} /> : null}
        {hud.mode === 'duel-online' ? <RelayLine hud={hud} /> : null}
      </div>
      <div class="hud-right">
        <div class="hearts-list">
          {fighters.map((fighter) => (
            <Hearts key={fighter.slot} fighter={fighter} look={slotLook(hud, fighter.slot)} marks={hud.shapeMarks} />
          ))}
        </div>
        {hud.netWatching ? null : (
          <button type="button" class="icon-button pause-button" aria-label="Pause" onClick={() => s.pause()}>
            <PauseIcon />
          </button>
        )}
      </div>
      <div class="hud-bottom">
        {fighters.map((fighter) => (
          <BottomItem
            key={fighter.slot}
            fighter={fighter}
            killGoal={hud.killGoal}
            look={slotLook(hud, fighter.slot)}
            marks={hud.shapeMarks}
          />
        ))}
      </div>
    </div>
  );
}

export const WatchingLine = 'Watching — you play the next one';

export function Banner(props: { text: string; slot: number; hud: Pick<HudState, 'palette'> }): JSX.Element {
  const color = props.slot >= 0 ? slotLook(props.hud, props.slot).hex : undefined;
  return (
    <div class="banner-layer">
      <p class="banner display" key={props.text} style={color ? { color } : undefined} data-slot={props.slot}>
        {props.text}
      </p>
    </div>
  );
}

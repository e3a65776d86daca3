// The online lobby, drawn from the session fields of the HUD: role and status, the room code
// (for the host inside an invitation card with the join link and its QR code), the four seats,
// the message and round-trip line, and the buttons.
import type { JSX } from 'preact';

import { findingRoom, linkLine, lobbyMessage, lobbyPathLine, lobbyTitle } from './format';
import { CheckIcon, CopyIcon, SpinnerIcon, WifiIcon } from './icons';
import { QrCode } from './qr-code';
import type { Screens } from './screens';
import { SlotMark } from './shape-mark';

function CodeRow(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  return (
    <div class="lobby-code-row">
      <span class="lobby-code display">{s.hud.netCode}</span>
      <button type="button" class="icon-button" aria-label="Copy join code" onClick={() => s.lobby.copyCode()}>
        {s.lobby.codeCopied ? <CheckIcon /> : <CopyIcon />}
      </button>
    </div>
  );
}

/** The host's card for friends on the same network: a phone scans the code and joins. */
function Invitation(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const link = s.lobby.joinLink();
  return (
    <section class="invite" aria-label="Invitation">
      <CodeRow screens={s} />
      <QrCode class="invite-qr" text={link} label="QR code of the join link" />
      <div class="invite-text">
        <p class="kicker">Same Wi-Fi? Scan to join</p>
        <p class="invite-hint">A phone on this network opens the game straight into this room.</p>
      </div>
      <div class="lobby-link-row">
        <span class="lobby-link">
          {/* Wraps, where it must, before the room's part. */}
          {link.slice(0, link.indexOf('/?'))}
          <wbr />
          {link.slice(link.indexOf('/?'))}
        </span>
        <button type="button" class="icon-button" aria-label="Copy join link" onClick={() => s.lobby.copyLink()}>
          {s.lobby.linkCopied ? <CheckIcon /> : <CopyIcon />}
        </button>
      </div>
    </section>
  );
}

export function Lobby(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const hud = s.hud;
  const failed = hud.netStatus === 'failed';
  const connecting = hud.netStatus === 'connecting';
  const finding = findingRoom(hud);
  const pathLine = lobbyPathLine(hud);
  return (
    <>
      <p class="kicker accent lobby-role">
        {failed ? (
          <WifiIcon off class="coral" size={16} />
        ) : connecting ? (
          <SpinnerIcon size={16} />
        ) : (
          <WifiIcon size={16} />
        )}
        <span>{hud.netRole === 'host' ? 'Hosting' : 'Joining'}</span>
      </p>
      <h2 class="dialog-title">{lobbyTitle(hud)}</h2>
      {finding ? <p class="shine">Looking for a peer…</p> : null}
      {finding && s.lobby.stillLooking ? <p class="lobby-line coral">Still looking — check the code</p> : null}
      {hud.netCode && hud.netRole === 'host' ? <Invitation screens={s} /> : hud.netCode ? <CodeRow screens={s} /> : null}
      {!hud.netCode && connecting ? (
        <div class="lobby-code-row">
          <span class="lobby-code-placeholder" aria-hidden="true" />
        </div>
      ) : null}
      <div class="seats">
        {hud.palette.map((color, slot) => {
          const seat = hud.lobbySeats.find((entry) => entry.slot === slot);
          const filled = seat?.filled === true;
          const link = filled && !seat?.you ? hud.netLinks.find((entry) => entry.slot === slot) : undefined;
          const line = link ? linkLine(link) : null;
          const state = seat?.you ? 'You' : filled ? 'In' : 'Open';
          const pulse = !filled && !seat?.you && !failed;
          return (
            <div
              key={slot}
              class={`seat${filled ? ' filled' : ''}${pulse ? ' pulse' : ''}`}
              style={{ '--c': color.hex, '--rgb': color.rgb }}
              data-slot={slot}
            >
              <span class="seat-name">
                {hud.shapeMarks ? <SlotMark look={color} shown /> : <span class="dot" />}
                {color.name}
              </span>
              <span class="seat-state">
                {state}
                {line ? <span class={`link link-${line.quality}`}> · {line.text}</span> : null}
              </span>
            </div>
          );
        })}
      </div>
      <p class="dialog-text lobby-message">{lobbyMessage(hud)}</p>
      {pathLine ? (
        <p class="lobby-line">
          {pathLine.path ? <span class={hud.netDirect ? 'accent' : undefined}>{pathLine.path}</span> : null}
          {pathLine.path && pathLine.rtt ? ' · ' : ''}
          {pathLine.rtt}
        </p>
      ) : null}
      <div class="dialog-actions">
        {failed ? (
          <button type="button" class="button primary" onClick={() => s.tryAgain()}>
            Try again
          </button>
        ) : hud.canStart ? (
          <button type="button" class="button primary" onClick={() => s.startMatch()}>
            Start match
          </button>
        ) : null}
        <button type="button" class="button" onClick={() => s.leaveLobby()}>
          Cancel
        </button>
      </div>
    </>
  );
}

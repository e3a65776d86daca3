// The page's screens for recorded matches: the playback bar over a watched match (pause,
// speeds, a timeline to seek on with the deciding kill marked, share, export, close, and its
// keys), the menu's "Recent matches" list with keeping and importing, "Watch again" on the
// results, and the share dialog with its link and QR code. Every decision about the match is
// the core's; these only show its state and pass the player's choices on.
import type { JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';

import type { RecentMatch } from '../platform/recording-store';
import { shareLink } from '../platform/recording-store';
import type { RecordingApi, WatchState } from '../shell-api';
import { Dialog } from './dialog';
import { QrCode } from './qr-code';

export const SeekStep = 5; // s the arrow keys move the playback
const Speeds: readonly (readonly [number, string])[] = [
  [0.25, '¼×'],
  [0.5, '½×'],
  [1, '1×'],
  [2, '2×'],
  [4, '4×'],
];
const ModeNames: Record<string, string> = {
  ascent: 'Ascent',
  'duel-local': 'Local duel',
  'duel-ai': 'Versus AI',
  'duel-online': 'Online duel',
};

let current: RecordingApi | null = null;
let leave: () => void = () => undefined;
let notice = ''; // why a recording opened from outside the screens was refused

/** Shows why a recording (a share link's) was refused, until it is clicked away. */
export function noticeRecording(text: string): void {
  notice = text;
}

/** The page's recordings, once the game runs; `toMenu` leaves a watched match. */
export function attachRecordings(api: RecordingApi | undefined, toMenu: () => void): void {
  current = api ?? null;
  leave = toMenu;
}

function clock(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function download(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function WatchBar(props: { api: RecordingApi; watch: WatchState; onShare(): void }): JSX.Element {
  const { api, watch } = props;
  const end = Math.max(watch.length, 1 / 60);
  return (
    <div class="watch-bar" role="toolbar" aria-label="Playback">
      <button type="button" class="button" onClick={() => api.control('toggle')}>
        {watch.paused ? 'Play' : 'Pause'}
      </button>
      <span class="watch-time">
        {clock(watch.at)} / {clock(watch.length)}
      </span>
      <span class="watch-timeline">
        <input
          type="range"
          min={0}
          max={end}
          step={1 / 60}
          value={watch.at}
          aria-label="Seek"
          onInput={(e) => api.control('seek', Number((e.target as HTMLInputElement).value))}
        />
        {watch.finalKill !== null ? (
          <span class="watch-kill" title="Deciding kill" style={{ left: `${(100 * watch.finalKill) / end}%` }} />
        ) : null}
      </span>
      <span class="watch-speeds">
        {Speeds.map(([speed, label]) => (
          <button
            key={speed}
            type="button"
            class={`button small${speed === watch.speed ? ' focused' : ''}`}
            onClick={() => api.control('speed', speed)}
          >
            {label}
          </button>
        ))}
      </span>
      <button type="button" class="button" onClick={props.onShare}>
        Share
      </button>
      <button type="button" class="button" onClick={() => leave()}>
        Close
      </button>
    </div>
  );
}

function RecentList(props: { api: RecordingApi; onWatch(m: RecentMatch): void; onMessage(text: string): void }): JSX.Element {
  const [list, setList] = useState(props.api.list());
  const importFile = (e: Event): void => {
    const file = (e.target as HTMLInputElement).files?.[0];
    if (!file) return;
    void file.text().then((text) => {
      const refused = props.api.watchText(text);
      if (refused) props.onMessage(refused);
    });
  };
  return (
    <>
      <h2 class="dialog-title">Recent matches</h2>
      {list.length === 0 ? <p class="dialog-text">No matches yet: every match you play is kept here.</p> : null}
      <ul class="recent-list">
        {list.map((m) => (
          <li key={m.id} class="recent-match">
            <span class="recent-date">{new Date(m.date).toLocaleString()}</span>
            <span>{ModeNames[m.mode] ?? m.mode}</span>
            <span>{m.map}</span>
            <span>{`${m.players} archers`}</span>
            <span>{m.winner}</span>
            <button type="button" class="button small" onClick={() => props.onWatch(m)}>
              Watch
            </button>
            <button
              type="button"
              class={`button small${m.kept ? ' focused' : ''}`}
              aria-pressed={m.kept}
              onClick={() => setList(props.api.setKept(m.id, !m.kept))}
            >
              {m.kept ? 'Kept' : 'Keep'}
            </button>
          </li>
        ))}
      </ul>
      <label class="button">
        Import
        <input type="file" accept=".belvane,.txt,text/plain" hidden onChange={importFile} />
      </label>
    </>
  );
}

function ShareBody(props: { link: string; text: string }): JSX.Element {
  return (
    <>
      <h2 class="dialog-title">Share this match</h2>
      <p class="dialog-text">The link holds the whole match: whoever opens it watches it.</p>
      <input class="share-link" readOnly value={props.link} aria-label="Share link" onFocus={(e) => (e.target as HTMLInputElement).select()} />
      <QrCode class="share-qr" text={props.link} label="QR code of the share link" />
      <div class="dialog-actions">
        <button type="button" class="button" onClick={() => void navigator.clipboard?.writeText(props.link)}>
          Copy link
        </button>
        <button type="button" class="button" onClick={() => download('match.belvane', props.text)}>
          Export
        </button>
      </div>
    </>
  );
}

/** "Watch again" on the results. */
export function WatchAgain(): JSX.Element | null {
  const api = current;
  if (!api) return null;
  return (
    <button type="button" class="button wide" onClick={() => api.watchLatest()}>
      Watch again
    </button>
  );
}

/** The playback bar while a match is watched, the menu's "Recent matches", the share dialog. */
export function RecordingsLayer(props: { screen: string }): JSX.Element | null {
  const api = current;
  const [dialog, setDialog] = useState<'recent' | 'share' | null>(null);
  const [share, setShare] = useState<{ link: string; text: string } | null>(null);
  const [message, setMessage] = useState('');
  const watch = api?.state() ?? null;

  useEffect(() => {
    if (!api || !watch) return;
    const onKey = (e: KeyboardEvent): void => {
      const acts: Record<string, () => void> = {
        Space: () => api.control('toggle'),
        KeyK: () => api.control('toggle'),
        ArrowLeft: () => api.control('back', SeekStep),
        ArrowRight: () => api.control('forward', SeekStep),
        Minus: () => api.control('slower'),
        Equal: () => api.control('faster'),
        Home: () => api.control('seek', 0),
        Escape: () => leave(),
      };
      const act = acts[e.code];
      if (!act || dialog) return;
      e.preventDefault();
      e.stopPropagation();
      act();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [api, watch !== null, dialog]);

  const recentButton =
    props.screen === 'menu' && !watch ? (
      <button type="button" class="button recent-open" onClick={() => setDialog('recent')}>
        Recent matches
      </button>
    ) : null;
  // Before the core is in, the menu already shows the button (as the served first paint does);
  // a press then opens the list once the recordings are there.
  if (!api) return recentButton;
  const openShare = async (): Promise<void> => {
    const shared = await api.watchedForSharing();
    if (!shared) return;
    setShare({ link: shareLink(window.location.origin, shared.packed), text: shared.text });
    setDialog('share');
  };
  return (
    <>
      {watch ? <WatchBar api={api} watch={watch} onShare={() => void openShare()} /> : null}
      {recentButton}
      <Dialog
        open={dialog === 'recent'}
        size="large"
        label="Recent matches"
        onDismiss={() => setDialog(null)}
        render={() => (
          <RecentList
            api={api}
            onMessage={setMessage}
            onWatch={(m) => {
              setDialog(null);
              void api.watchPacked(m.packed).then(setMessage);
            }}
          />
        )}
      />
      <Dialog
        open={dialog === 'share' && share !== null}
        size="small"
        label="Share this match"
        onDismiss={() => setDialog(null)}
        render={() => <ShareBody link={share?.link ?? ''} text={share?.text ?? ''} />}
      />
      {message || notice ? (
        <p
          class="watch-message"
          role="alert"
          onClick={() => {
            notice = '';
            setMessage('');
          }}
        >
          {message || notice}
        </p>
      ) : null}
    </>
  );
}

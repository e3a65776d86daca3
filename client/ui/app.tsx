// The screens layer's root: the menu (served in the page as its first paint), the menu's
// dialogs, the screen dialogs, the match overlays and the loading screen, all following the
// latest HUD.
import type { JSX } from 'preact';
import { useEffect, useReducer, useState } from 'preact/hooks';

import { Controls } from './controls';
import { Designer } from './designer';
import { Dialog } from './dialog';
import { FinalKillBanner } from './final-kill';
import { loadingCount, loadingWidth } from './format';
import { HowToPlay } from './how';
import { Banner, Hud } from './hud';
import { JoinDialog } from './join';
import { Lobby } from './lobby';
import { PauseDialog, ResultsDialog } from './match-dialogs';
import { Menu } from './menu';
import { Options } from './options';
import { AiPicker, GoalPicker, MapPicker } from './pickers';
import { RecordingsLayer } from './recordings';
import type { Screens } from './screens';
import { KillSplash } from './splash';
import { slotLook } from './tables';
import { TouchControls, TurnHint, useTouchLayout } from './touch';

function Loading(props: { screens: Screens }): JSX.Element {
  const { done, total } = props.screens.progress;
  return (
    <div id="loading" class={props.screens.ready && !props.screens.waiting ? 'done' : undefined} role="status">
      <div class="loading-card">
        <p class="kicker">Archer arena</p>
        <h1 class="loading-title">Belvane</h1>
        <p class="loading-text">Loading arenas and arrows…</p>
        <div class="loading-track">
          <div id="loading-bar" class="loading-bar" style={{ width: `${loadingWidth(done, total)}%` }} />
        </div>
        <p id="loading-count" class="loading-count">
          {loadingCount(done, total)}
        </p>
      </div>
    </div>
  );
}

export function App(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => s.subscribe(() => redraw(0)), [s]);
  const touch = useTouchLayout();
  const [turnHintDismissed, dismissTurnHint] = useState(false);

  const hud = s.hud;
  const screen = hud.screen;
  const onMenu = screen === 'menu';
  const inMatch = screen === 'playing' || screen === 'paused';
  const splash = screen === 'playing' ? hud.deathSplash : null;
  const replaying = s.replaying();
  const menuBehind = onMenu || screen === 'how' || screen === 'options' || screen === 'lobby';

  return (
    <>
      {menuBehind ? <Menu screens={s} active={onMenu && s.dialog === null} /> : null}
      {screen === 'editor' && s.designer ? <Designer panel={s.designer} palette={hud.palette} /> : null}
      {inMatch ? <Hud screens={s} /> : null}
      {screen === 'playing' && hud.banner && !splash ? <Banner text={hud.banner} slot={hud.bannerSlot} hud={hud} /> : null}
      {splash ? <KillSplash key={splash.id} splash={splash} hud={hud} /> : null}
      {replaying ? (
        <FinalKillBanner
          slot={Math.max(0, hud.finalKill)}
          look={slotLook(hud, Math.max(0, hud.finalKill))}
          marks={hud.shapeMarks}
          onSkip={s.skipReplay}
        />
      ) : null}
      <RecordingsLayer screen={screen} />
      {screen === 'playing' && touch.controls && !hud.netWatching ? <TouchControls write={(record) => s.setTouch(record)} /> : null}
      {inMatch && touch.upright && !turnHintDismissed ? <TurnHint onDismiss={() => dismissTurnHint(true)} /> : null}

      <Dialog
        open={onMenu && s.dialog === 'join'}
        size="small"
        label="Join a friend"
        onDismiss={() => s.closeDialog()}
        render={() => <JoinDialog screens={s} />}
      />
      <Dialog
        open={onMenu && s.dialog === 'map'}
        size="large"
        label="Arena"
        onDismiss={() => s.back()}
        render={() => <MapPicker screens={s} />}
      />
      <Dialog
        open={onMenu && s.dialog === 'ai'}
        size="large"
        label="Versus AI"
        onDismiss={() => s.back()}
        render={() => <AiPicker screens={s} />}
      />
      <Dialog
        open={onMenu && s.dialog === 'goal'}
        size="large"
        label="Match"
        onDismiss={() => s.back()}
        render={() => <GoalPicker screens={s} />}
      />
      <Dialog
        open={screen === 'options' && !s.controls.open}
        size="large"
        class="options-dialog"
        label="Options"
        onDismiss={() => s.back()}
        render={() => <Options screens={s} />}
      />
      <Dialog
        open={screen === 'options' && s.controls.open}
        size="large"
        class="controls-dialog"
        label="Controls"
        onDismiss={() => s.controls.close()}
        render={() => <Controls controls={s.controls} />}
      />
      <Dialog
        open={screen === 'how'}
        size="large"
        label="How to play"
        onDismiss={() => s.back()}
        render={() => <HowToPlay screens={s} />}
      />
      <Dialog
        open={screen === 'lobby'}
        size="small"
        label="Lobby"
        onDismiss={() => s.leaveLobby()}
        render={() => <Lobby screens={s} />}
      />
      <Dialog
        open={screen === 'paused'}
        size="small"
        label="Paused"
        onDismiss={() => s.back()}
        render={() => <PauseDialog screens={s} />}
      />
      {/* A click outside the results card does nothing. */}
      <Dialog open={screen === 'results' && !replaying} size="small" label="Results" render={() => <ResultsDialog screens={s} />} />

      <Loading screens={s} />
    </>
  );
}

// The menu's pickers: map, AI count and kill goal. Each row is taken by click or confirm; the
// focus starts where the stored choice is.
import type { JSX } from 'preact';

import { MapIcon, PenIcon, PeopleIcon, TargetIcon } from './icons';
import { MapGroups } from './nav';
import { Hint, Kicker, Row } from './rows';
import type { Screens } from './screens';
import { AiCountRows, KillGoalBlurbs, KillGoals } from './tables';

export function MapPicker(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const climb = s.pickerMode === 'ascent';
  let index = 0;
  return (
    <>
      <Kicker>Arena</Kicker>
      <h2 class="dialog-title">
        <MapIcon class="title-icon" />
        {climb ? 'Where do you climb?' : 'Where do you fight?'}
      </h2>
      <p class="dialog-text">
        {climb
          ? 'The climb runs five floors. Pick one floor to start there, or one of yours to hunt.'
          : 'Official floors and arenas you drew in the designer.'}
      </p>
      <div class="list scroll picker-list">
        {MapGroups.map((group) => {
          const rows = s.mapRows.filter((row) => row.group === group.id);
          if (rows.length === 0 && group.id !== 'yours') return null;
          return (
            <div class="group" key={group.id}>
              <p class="group-title">{group.title}</p>
              {rows.length === 0 ? (
                <div class="empty-note">
                  <PenIcon />
                  <span>No custom arenas yet.</span>
                  <button type="button" class="button small" onClick={() => s.openDesigner()}>
                    Open level designer
                  </button>
                </div>
              ) : (
                rows.map((row) => {
                  const i = index++;
                  return (
                    <Row
                      key={row.id}
                      id={row.id}
                      focused={s.listFocus === i}
                      label={row.name}
                      blurb={row.blurb}
                      onHover={() => s.focusList(i)}
                      onClick={() => s.takeMap(row.id)}
                    />
                  );
                })
              )}
            </div>
          );
        })}
      </div>
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => s.back()}>
          Back
        </button>
        <Hint>A fight · B back</Hint>
      </div>
    </>
  );
}

export function AiPicker(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  return (
    <>
      <Kicker>Versus AI</Kicker>
      <h2 class="dialog-title">
        <PeopleIcon class="title-icon" />
        How many rivals?
      </h2>
      <p class="dialog-text">They hunt you. First to the kill goal still wins.</p>
      <div class="list">
        {AiCountRows.map((row, i) => (
          <Row
            key={row.count}
            id={String(row.count)}
            focused={s.listFocus === i}
            label={row.label}
            blurb={row.blurb}
            onHover={() => s.focusList(i)}
            onClick={() => s.takeAiCount(row.count)}
          />
        ))}
      </div>
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => s.back()}>
          Back
        </button>
        <Hint>A select · B back</Hint>
      </div>
    </>
  );
}

export function GoalPicker(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  return (
    <>
      <Kicker>Match</Kicker>
      <h2 class="dialog-title">
        <TargetIcon class="title-icon" />
        Kills to win
      </h2>
      <p class="dialog-text">First fighter to this many takedowns wins. Everyone keeps respawning.</p>
      <div class="list">
        {KillGoals.map((goal, i) => (
          <Row
            key={goal}
            id={String(goal)}
            focused={s.listFocus === i}
            label={`${goal} kills`}
            blurb={KillGoalBlurbs[goal]}
            onHover={() => s.focusList(i)}
            onClick={() => s.takeKillGoal(goal)}
          />
        ))}
      </div>
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => s.back()}>
          Back
        </button>
        <Hint>A select · B back</Hint>
      </div>
    </>
  );
}

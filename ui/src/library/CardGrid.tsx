import { Component } from 'preact';
import { useMemo, useRef } from 'preact/hooks';
import type { LibraryItem } from '../bridge/types';
import { ItemCard } from './ItemCard';
import { useGrowingCount } from './useGrowingCount';

/**
 * Cards in a run, the unit the list grows by and lays out by: whole rows in one, two or three
 * columns, so that the runs one below the other look like one grid.
 */
const RUN_CARDS = 24;

interface Props {
  items: readonly LibraryItem[];
  onOpen: (pdfId: string) => void;
  focusItem: string | null;
}

interface RunsProps extends Omit<Props, 'focusItem'> {
  /** The place of the card whose open button takes the focus, or -1. */
  focusIndex: number;
}

/**
 * Every item of a listing page as a card. A page may hold thousands: the first runs of cards are
 * laid out with the answer and the rest follow after each frame, as many as fit in part of a frame,
 * and a run far from the window is neither laid out nor painted (content-visibility), so that the
 * window answers throughout and the layout of a step does not grow with the cards before it. Every
 * card is in the document once the list has grown: it is reached by scrolling, by Tab and by a
 * screen reader as any other.
 */
export function CardGrid({ items, onOpen, focusItem }: Props) {
  const list = useRef<HTMLDivElement>(null);
  const runs = useGrowingCount(items, Math.ceil(items.length / RUN_CARDS), list, { first: 2, most: 40 });
  const focusIndex = useMemo(() => (focusItem === null ? -1 : items.findIndex((item) => item.id === focusItem)), [items, focusItem]);
  return (
    <div ref={list} class="flex flex-col gap-4">
      {Array.from({ length: runs }, (_, run) => (
        <CardRun key={run} items={items} start={run * RUN_CARDS} onOpen={onOpen} focusIndex={focusIndex} />
      ))}
    </div>
  );
}

interface RunProps extends RunsProps {
  start: number;
}

/**
 * One run as a grid and a list of its own (a list may hold only its items, so each run is one). Its height before it was first laid out is a guess: 24 cards of
 * about 10rem with 1rem between rows, in 24, 12 or 8 rows; once laid out it keeps its own.
 */
class CardRun extends Component<RunProps> {
  override shouldComponentUpdate(next: RunProps): boolean {
    const now = this.props;
    return next.items !== now.items || next.start !== now.start || next.onOpen !== now.onOpen || next.focusIndex !== now.focusIndex;
  }

  override render() {
    const { items, start, onOpen, focusIndex } = this.props;
    return (
      <ul class="grid grid-cols-1 gap-4 [contain-intrinsic-height:auto_263rem] [content-visibility:auto] sm:grid-cols-2 sm:[contain-intrinsic-height:auto_131rem] lg:grid-cols-3 lg:[contain-intrinsic-height:auto_87rem]">
        {/* Keyed by place as well: one document may be listed twice. Only its first card takes the focus back. */}
        {items.slice(start, start + RUN_CARDS).map((item, i) => (
          <ItemCard key={`${start + i} ${item.id}`} item={item} onOpen={onOpen} takeFocus={start + i === focusIndex} />
        ))}
      </ul>
    );
  }
}

// What a process's memory is: /proc/PID/smaps summed by kind of mapping
// (the engine's libraries, other libraries, ICU data, fonts, heap, shared
// buffers), resident and proportional sizes in MB, largest first; and the
// files that are most resident, each summed over its mappings; and every
// anonymous mapping of 2 MB resident or more, on its own: a decoded page
// image is one allocation of its own (2448 × 3168 × 4 bytes, 29.6 MB, at
// 300 %), so these say how many bitmaps a process holds.
import fs from 'node:fs';

const kinds = [
  ['ICU data', (file) => /libicudata/.test(file)],
  ['WebKit and JavaScriptCore libraries', (file) => /libwebkit2gtk|libjavascriptcoregtk/.test(file)],
  // Mesa's software renderer, llvmpipe, and the LLVM it compiles shaders with.
  ['Mesa and LLVM (software GL)', (file) => /libLLVM|\/dri\/|libgallium|libGLX?_mesa|libglapi|libEGL|libGL/.test(file)],
  // The engine's speech synthesis, with its voices.
  ['flite speech synthesis', (file) => /libflite/.test(file)],
  ['GTK, GDK, GLib, cairo, pango', (file) => /lib(gtk|gdk|glib|gio|gobject|gmodule|cairo|pango|harfbuzz|freetype|fontconfig)/.test(file)],
  ['other shared libraries', (file) => /\.so(\.[\d.]+)?$/.test(file)],
  ['fonts and their caches', (file) => /\/fonts\/|fontconfig|\.(ttf|otf|ttc|pfb)$/.test(file)],
  ['shared buffers (shm, memfd, GPU)', (file) => /^\/dev\/(shm|dri)|^\/memfd:|^\/SYSV|\(deleted\)$/.test(file)],
  ['locale and other data files', (file) => file.startsWith('/')],
  ['heap (brk)', (file) => file === '[heap]'],
  ['stacks', (file) => file.startsWith('[stack')],
  ['anonymous (malloc arenas, engine heaps, JIT)', (file) => file === ''],
];

export function mappingsOf(pid, executable, largest = 25) {
  const byKind = new Map();
  const byFile = new Map();
  const large = [];
  let sizes = null;
  let anonymous = null;
  const add = (map, key) => {
    if (!map.has(key)) map.set(key, { rss: 0, pss: 0 });
    return map.get(key);
  };
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (head) {
      const file = head[1].trim();
      const kind = file === executable ? 'the executable' : kinds.find(([, match]) => match(file))?.[0] ?? 'other';
      sizes = [add(byKind, kind), add(byFile, file || '[anonymous]')];
      anonymous = file === '' ? { rss: 0, pss: 0 } : null;
      if (anonymous) sizes.push(anonymous);
      continue;
    }
    const field = line.match(/^(Rss|Pss):\s+(\d+) kB/);
    if (field && sizes) for (const size of sizes) size[field[1].toLowerCase()] += Number(field[2]) / 1024;
    // Pss is the last of the two: the mapping is whole.
    if (field?.[1] === 'Pss' && anonymous?.rss >= 2) large.push(Math.round(anonymous.rss * 10) / 10);
  }
  const sorted = (map) => [...map].sort((a, b) => b[1].rss - a[1].rss);
  return { byKind: Object.fromEntries(sorted(byKind)), largest: sorted(byFile).slice(0, largest),
    largeAnonymous: large.sort((a, b) => b - a) };
}

// Writes a PDF of `pages` pages for the reading benchmarks: on each page a
// heading, lines of text and a band of grey shapes that differ per page, so
// that no two rendered pages are alike.
import fs from 'node:fs';

export function writeLongPdf(file, pages) {
  const objects = [];
  const add = (body) => objects.push(body) + 2; // object numbers from 3: 1 is the catalog, 2 the page tree
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>');
  const kids = [];
  for (let n = 1; n <= pages; n += 1) {
    const lines = [`BT /F1 28 Tf 72 760 Td (Page ${n}) Tj ET`];
    for (let line = 0; line < 34; line += 1) {
      const words = Array.from({ length: 11 }, (_, w) => `word${(n * 31 + line * 7 + w * 13) % 997}`).join(' ');
      lines.push(`BT /F1 11 Tf 72 ${720 - line * 15} Td (${words}) Tj ET`);
    }
    for (let cell = 0; cell < 48; cell += 1) {
      const grey = ((n * 17 + cell * 29) % 90) / 100 + 0.05;
      lines.push(`${grey.toFixed(2)} g ${72 + (cell % 12) * 38} ${110 + Math.floor(cell / 12) * 22} 34 18 re f`);
    }
    const stream = lines.join('\n');
    const content = add(`<< /Length ${Buffer.byteLength(stream)} >>\nstream\n${stream}\nendstream`);
    kids.push(add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${content} 0 R >>`));
  }
  const all = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Count ${pages} /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] >>`,
    ...objects,
  ];
  let out = '%PDF-1.4\n';
  const offsets = [];
  all.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${all.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  out += `trailer\n<< /Size ${all.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  fs.writeFileSync(file, out);
}

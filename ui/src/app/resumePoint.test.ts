import { readResumePoint, resumeFragment } from './resumePoint';

describe('the resume point in the page address', () => {
  it.each<[string, ReturnType<typeof readResumePoint>]>([
    ['#read=doc-a&page=5', { pdfId: 'doc-a', page: 5 }],
    ['#read=0b6a3c1e-9f2d-4c53-8e7a-1d2c3b4a5f60&page=120', { pdfId: '0b6a3c1e-9f2d-4c53-8e7a-1d2c3b4a5f60', page: 120 }],
    ['', null],
    ['#', null],
    ['#page=5&read=doc-a', null],
    ['#read=&page=5', null],
    ['#read=doc-a', null],
    ['#read=doc-a&page=0', null],
    ['#read=doc-a&page=05', null],
    ['#read=doc-a&page=2.5', null],
    ['#read=doc-a&page=%DB%B5', null], // a Persian digit
    ['#read=doc-a&page=99999999999', null],
    ['#read=doc-a&page=5&page=6', null],
    ['#read=doc-a&page=5&other=1', null],
  ])('%j reads as %j', (hash, point) => {
    expect(readResumePoint(hash)).toEqual(point);
  });

  it('reads back what it writes, whatever the id holds', () => {
    for (const pdfId of ['doc-a', 'a b&page=9', 'سند', '#read=x']) {
      expect(readResumePoint(resumeFragment({ pdfId, page: 7 }))).toEqual({ pdfId, page: 7 });
    }
  });
});

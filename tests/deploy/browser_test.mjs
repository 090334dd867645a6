// Headless Debian chromium through the deployed pages: sign on, start page,
// preference pages; checks the selection lists and keeps screenshots.
// Usage: node browser_test.mjs BASE_URL SCREENSHOT_DIR
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [base, shots] = process.argv.slice(2);
const users = '/krovane/userbase/users';
const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const failures = [];
const expect = (ok, what) => { if (!ok) failures.push(what); };
fs.mkdirSync(shots, { recursive: true });

async function signOn(user, password) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'krv-chromium-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: '/usr/bin/chromium', headless: true, args: flags,
    httpCredentials: { username: user, password },
  });
  return { context, page: context.pages()[0] || await context.newPage(), dir };
}

async function close({ context, dir }) {
  await context.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

// The options of a selection list: value, text and whether the browser shows it selected.
const options = (page, name) => page.$eval(`select[name="${name}"]`,
  (s) => Array.from(s.options).map((o) => ({ value: o.value, text: o.text, selected: o.selected })));

function checkList(opts, name, files, current) {
  for (const f of files) {
    const o = opts.find((x) => x.value === `${users}/${f}`);
    expect(o, `${name}: ${f} not listed`);
    if (o) expect(o.selected === current.includes(f), `${name}: ${f} selected=${o.selected}`);
  }
  const selected = opts.filter((o) => o.selected).map((o) => o.value);
  expect(selected.length === current.length, `${name}: selected ${JSON.stringify(selected)}`);
}

// alice: her own 5250 page, in English and in Japanese.
{
  const s = await signOn('alice', 'alice-demo');
  const { page } = s;
  for (const [start, title, charset] of [['/', '5250 Defaults', 'windows-1252'],
    ['/ja/', '5250 のデフォルト', 'EUC-JP']]) {
    const resp = await page.goto(base + start);
    expect(resp.status() === 200, `${start}: status ${resp.status()}`);
    expect((await page.textContent('#krv-user')) === 'alice', `${start}: signed-on user not shown`);
    await page.check('input[name="KRV_TAG_CLIENT"][value="KR5250"]');
    await Promise.all([page.waitForNavigation(), page.click('#krv-start button[type="submit"]')]);
    expect((await page.textContent('h1')) === title, `${start}: title ${await page.textContent('h1')}`);
    expect(await page.evaluate(() => document.characterSet) === charset,
      `${start}: character set ${await page.evaluate(() => document.characterSet)}`);
    expect(await page.inputValue('input[name="KR5250*FontSize"]') === '16', `${start}: font size`);
    expect(await page.inputValue('input[name="KR5250*HostName"]') === 'DEFAULT', `${start}: host name`);
    expect((await page.textContent('#krv-object')) === 'alice', `${start}: edited user not shown`);
    checkList(await options(page, 'KR5250*ColorMapPath'), 'colour map',
      ['alice/KR5250/C/ocean.advanced', 'alice/KR5250/C/classic.advanced', 'alice/KR5250/C/green.advanced'],
      ['alice/KR5250/C/ocean.advanced']);
    checkList(await options(page, 'KR5250*DefaultColorMapPath'), 'default colour map',
      ['alice/KR5250/C/ocean.advanced', 'alice/KR5250/C/classic.advanced'], ['alice/KR5250/C/classic.advanced']);
    checkList(await options(page, 'KR5250*KeymapPath'), 'keymaps',
      ['alice/KR5250/K/us101.kmp', 'alice/KR5250/K/editor.kmp', 'alice/KR5250/K/numpad.kmp'],
      ['alice/KR5250/K/us101.kmp', 'alice/KR5250/K/editor.kmp']);
    checkList(await options(page, 'KR5250*PlayBackPath'), 'playback',
      ['alice/KR5250/P/signon.pbk', 'alice/KR5250/P/daily.pbk'], ['alice/KR5250/P/signon.pbk']);
    const text = (await options(page, 'KR5250*ColorMapPath')).find((o) => o.value.endsWith('ocean.advanced'));
    expect(text && text.text === 'ocean.advanced (alice)', `${start}: list text ${text && text.text}`);
    await page.screenshot({ path: path.join(shots, `kr5250-alice${start === '/' ? '' : '-ja'}.png`), fullPage: true });
  }
  await close(s);
}

// bob: the colour map set to no file shows NONE; a list with no value shows DEFAULT.
{
  const s = await signOn('bob', 'bob-demo');
  await s.page.goto(base + '/');
  await Promise.all([s.page.waitForNavigation(), s.page.click('#krv-start button[type="submit"]')]);
  const cm = (await options(s.page, 'KR5250*ColorMapPath')).filter((o) => o.selected);
  expect(cm.length === 1 && cm[0].value === '0', `bob colour map: ${JSON.stringify(cm)}`);
  const pb = (await options(s.page, 'KR5250*PlayBackPath')).filter((o) => o.selected);
  expect(pb.length === 1 && pb[0].value === 'DEFAULT', `bob playback: ${JSON.stringify(pb)}`);
  await close(s);
}

// root: the desktop defaults of a group.
{
  const s = await signOn('root', 'krv-admin');
  const { page } = s;
  await page.goto(base + '/');
  await page.check('input[name="KRV_TAG_CLIENT"][value="VEZOR"]');
  await page.check('input[name="KRV_TAG_SCOPE"][value="GROUP"]');
  await page.selectOption('select[name="KRV_TAG_GROUP"]', 'sales');
  await Promise.all([page.waitForNavigation(), page.click('#krv-start button[type="submit"]')]);
  expect((await page.textContent('.krv-scope')).includes('Set Standard Desktop defaults for this group: sales'),
    `root group page: ${await page.textContent('.krv-scope')}`);
  expect(await page.inputValue('input[name="VEZor*DesktopBackground"]') === '#603020', 'root group page: background');
  await page.screenshot({ path: path.join(shots, 'vezor-group-sales.png'), fullPage: true });
  await close(s);
}

for (const f of failures) console.error('FAIL:', f);
process.exit(failures.length ? 1 : 0);

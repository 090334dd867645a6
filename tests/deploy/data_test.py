#!/usr/bin/env python3
"""Checks the installed tree: UCS-2 files with the mark FE FF, all templates in every
language, a field for every resource of the control file on every page of its
application, the selection lists as repeat blocks, the catalogs.
Usage: data_test.py INSTALL_ROOT"""
import os
import sys

root = sys.argv[1]
failures = []
APPS = {'KR5250': 'kr5250', 'KR3270': 'kr3270', 'VEZor': 'wmpref', 'ROZ': 'navbrw'}
LISTS = {'ColorMapPath': 'COLORMAPPATH', 'DefaultColorMapPath': 'DFTCOLORMAPPATH',
         'KeymapPath': 'KEYMAPPATH', 'PlayBackPath': 'PLAYBACKPATH'}


def ucs2(path):
    data = open(path, 'rb').read()
    if data[:2] != b'\xfe\xff':
        failures.append(path + ': no byte-order mark FE FF')
        return ''
    return data[2:].decode('utf-16-be')


def resources(text):
    names = []
    for line in text.split('\n'):
        if ':' in line and line.split(':', 1)[0].strip():
            names.append(line.split(':', 1)[0].strip())
    return names


for dirpath, _, files in os.walk(root):
    for f in files:
        if f == 'pref' or f.endswith('.krt') or f.endswith('.htm'):
            ucs2(os.path.join(dirpath, f))

for lang in ('EN_US', 'JA_JP'):
    html = os.path.join(root, 'html', lang)
    for f in ('error.htm', 'error1.htm', 'error2.htm'):
        text = ucs2(os.path.join(html, f)) if os.path.exists(os.path.join(html, f)) else None
        if text is None:
            failures.append('%s/%s missing' % (lang, f))
        elif '"KRV_SUB_ESCAPE_L1"' not in text or '"KRV_SUB_HIDDEN"' not in text:
            failures.append('%s/%s: message or hidden variables token missing' % (lang, f))
    if not os.path.exists(os.path.join(root, 'msg', lang, 'krvmsg.cat')):
        failures.append('msg/%s/krvmsg.cat missing' % lang)
    for app, stem in APPS.items():
        names = resources(ucs2(os.path.join(root, 'SysDef', app, 'pref')))
        if not names:
            failures.append('SysDef/%s/pref has no resources' % app)
        for level in 'sgui':
            page = os.path.join(html, stem + level + '.htm')
            if not os.path.exists(page):
                failures.append(page + ' missing')
                continue
            text = ucs2(page)
            what = '%s/%s%s.htm' % (lang, stem, level)
            save = '/cgi-bin/zrdkmpst' if lang == 'EN_US' else '/cgi-bin/ja/zrdkmpst'
            for token in ('"KRV_SUB_HIDDEN"', '"KRV_SUB_SERVER"', 'charset=',
                          '<input type="hidden" name="KRV_TAG_VERSION" value="KRV_SUB_VERSION">',
                          '<!--"KRV_SUB_STATUS"-->',
                          '<button type="submit" formaction="%s">' % save,
                          '<button type="submit">'):
                if token not in text:
                    failures.append('%s: %s missing' % (what, token))
            for name in names:
                suffix = name.split('*', 1)[1]
                if 'name="%s"' % name not in text:
                    failures.append('%s: no field for %s' % (what, name))
                if suffix in LISTS and app in ('KR5250', 'KR3270'):
                    lst = LISTS[suffix]
                    block = ('<!--"KRV_SUB_RBEGIN"-->\n<option value="ZZZ_%s_VALUE">"ZZZ_%s_TEXT"'
                             '</option>\n<!--"KRV_SUB_REND"-->') % (lst, lst)
                    if block not in text or '"KRV_SUB_%s_SELECTION"' % lst not in text:
                        failures.append('%s: selection list of %s missing' % (what, name))
                    for choice in ('DEFAULT', 'NONE', 'NOSELECTION'):
                        if 'data-choice="%s"' % choice not in text:
                            failures.append('%s: choice %s missing' % (what, choice))
                elif '"KRV_SUB_%s"' % name not in text:
                    failures.append('%s: no value token for %s' % (what, name))

for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)

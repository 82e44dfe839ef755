@ECHO OFF
REM ZEFI predpisy zdravotnich pojistoven 2026
START C:\ZEFI\Zefiwin.exe -fC:\ZEFI\zefi6.cfg -dPZP

// The independent reader's dump (mppdump) of many files in one Java start:
// java -cp <mppdump's class path> MppDumpAll.java [--no-meta] FILE...
// writes FILE.dump beside each FILE, holding what `mppdump [--no-meta] FILE
// 2>&1` prints, a failed read included. One start instead of one per file:
// the start is most of the time a small file takes.

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import org.mpxj.ProjectFile;
import org.mpxj.reader.ProjectReader;
import org.mpxj.reader.UniversalProjectReader;

public class MppDumpAll
{
   public static void main(String[] args) throws Exception
   {
      boolean meta = true;
      Class<?> dumper = Class.forName("MppDump");
      Constructor<?> make = dumper.getDeclaredConstructor(PrintStream.class, boolean.class, boolean.class);
      make.setAccessible(true);
      Method dump = dumper.getDeclaredMethod("dump", ProjectFile.class, String.class);
      dump.setAccessible(true);
      for (String arg : args)
      {
         if (arg.equals("--no-meta"))
         {
            meta = false;
            continue;
         }
         ByteArrayOutputStream bytes = new ByteArrayOutputStream();
         PrintStream out = new PrintStream(bytes, false, StandardCharsets.UTF_8);
         dumpFile(new File(arg), out, make, dump, meta);
         out.flush();
         try (FileOutputStream file = new FileOutputStream(arg + ".dump"))
         {
            bytes.writeTo(file);
         }
      }
   }

   private static void dumpFile(File file, PrintStream out, Constructor<?> make, Method dump, boolean meta) throws Exception
   {
      if (!file.isFile())
      {
         out.println("mppdump: cannot read " + file);
         return;
      }
      byte[] head = new byte[2048];
      int n;
      try (java.io.InputStream in = Files.newInputStream(file.toPath()))
      {
         n = Math.max(0, in.read(head));
      }
      ProjectReader reader = UniversalProjectReader.readerFor(java.util.Arrays.copyOf(head, n));
      if (reader == null)
      {
         out.println("mppdump: not an MPP (OLE2) or MSPDI (XML) file: " + file);
         return;
      }
      ProjectFile project;
      try
      {
         project = reader.read(file);
      }
      catch (Exception ex)
      {
         out.println("mppdump: read failed: " + ex);
         for (Throwable cause = ex.getCause(); cause != null; cause = cause.getCause())
         {
            out.println("  caused by: " + cause);
         }
         return;
      }
      if (project == null)
      {
         out.println("mppdump: reader returned no project");
         return;
      }
      try
      {
         dump.invoke(make.newInstance(out, meta, true), project, reader.getClass().getSimpleName());
      }
      catch (InvocationTargetException ex)
      {
         out.println("mppdump: dump failed: " + ex.getCause());
         return;
      }
      for (Exception e : project.getIgnoredErrors())
      {
         out.println("mppdump: reader ignored error: " + e);
      }
   }
}
